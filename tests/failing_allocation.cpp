#include "failing_allocation.h"

#include <atomic>
#include <new>

namespace {
std::atomic<bool> failing{false};
}

FailingAllocation::FailingAllocation()
{
    failing = true;
}

FailingAllocation::~FailingAllocation()
{
    failing = false;
}

// Replaces the library's version for the whole test program; the memory comes from the ordinary
// array allocation, so the ordinary array deletion releases it.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (failing)
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
