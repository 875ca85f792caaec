// The table's construction, in a process of its own so that the table starts unbuilt.
#include "UnidecodeTable.h"
#include "action_table.h"
#include "transliterate/ActionUnidecode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {
std::atomic<bool> refuseArrays{false};
}

// Array allocations that may not throw fail while refuseArrays is set. Every array form is
// replaced, so that arrays are all allocated and freed alike.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (refuseArrays)
        return nullptr;
    return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size)
{
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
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

TEST(UnidecodeBuildTest, TransliterateFailsWithoutItsTable)
{
    auto action = actionFromElement<ActionUnidecode>("<Transliterate><c>t</c></Transliterate>");
    TableSource source({"t"});
    source.add({"abc"});
    refuseArrays = true;
    const auto r = runLogged(*action, source);
    refuseArrays = false;
    EXPECT_EQ(r->log, QStringList("1: ERROR: Not enough memory for the transliteration table."));
    EXPECT_TRUE(r->sink.rows.isEmpty());
    EXPECT_EQ(r->state, GlobalParameters::Failed);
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
