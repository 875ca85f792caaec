// The table's construction, in a process of its own so that the table starts unbuilt.
#include "UnidecodeTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {
std::atomic<bool> refuseArrays{false};
}

// Array allocations that may not throw fail while refuseArrays is set.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (refuseArrays)
        return nullptr;
    return std::malloc(size ? size : 1);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

namespace {

// The tests run in the order they are defined: the table is still unbuilt when each starts.
TEST(UnidecodeBuildTest, FailedAllocationLeavesTheTableUnbuilt)
{
    ASSERT_EQ(unidecodePages, nullptr);
    refuseArrays = true;
    EXPECT_FALSE(buildUnidecodePages());
    refuseArrays = false;
    EXPECT_EQ(unidecodePages, nullptr);
}

TEST(UnidecodeBuildTest, ParallelBuildsShareOneArray)
{
    ASSERT_EQ(unidecodePages, nullptr);
    constexpr int threadCount = 8;
    std::vector<const UnidecodePage *> seen(threadCount);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            if (buildUnidecodePages())
                seen[i] = unidecodePages;
        });
    go = true;
    for (auto &t : threads)
        t.join();
    for (const UnidecodePage *pages : seen) {
        EXPECT_NE(pages, nullptr);
        EXPECT_EQ(pages, seen[0]);
    }
}

} // namespace
