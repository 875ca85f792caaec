/*
 * Replaces the global allocation operators with versions on malloc and free that a test can make
 * fail. Each operator new asks fails(), which counts the request and decides by the current mode;
 * FailingAllocation only sets that mode and clears it again. The mode and counters are shared by
 * the whole process, so instances must not overlap: the end of one stops the failing for all
 * threads.
 */
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

enum class Failing
{
    Nothing,
    NonThrowing,
    OneAfterGranted,
};

// Atomic because any thread may allocate, and constant-initialised, so allocations made before
// main find them ready.
std::atomic<Failing> failing{Failing::Nothing};
std::atomic<long long> granted{0};
std::atomic<long long> allocations{0};

bool fails(bool throwing)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    switch (failing.load(std::memory_order_relaxed)) {
    case Failing::Nothing:
        return false;
    case Failing::NonThrowing:
        return !throwing;
    case Failing::OneAfterGranted:
        // fetch_sub gives the value before the subtraction. With 2 granted, the calls see 2, 1, 0,
        // -1: the third fails and later ones pass.
        return granted.fetch_sub(1, std::memory_order_relaxed) == 0;
    }
    return false;
}

// Every form takes its memory from malloc, and every deletion gives it back to free.
void *allocateOrNull(std::size_t size, bool throwing) noexcept
{
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    return fails(throwing) ? nullptr : std::malloc(size ? size : 1);
}

void *allocate(std::size_t size)
{
    if (void *p = allocateOrNull(size, true))
        return p;
    throw std::bad_alloc();
}

} // namespace

FailingAllocation::FailingAllocation()
{
    failing = Failing::NonThrowing;
}

FailingAllocation::FailingAllocation(long long grantedAllocations)
{
    // Stored before the mode that makes fails() read it.
    granted = grantedAllocations;
    failing = Failing::OneAfterGranted;
}

FailingAllocation::~FailingAllocation()
{
    failing = Failing::Nothing;
}

long long FailingAllocation::count()
{
    return allocations.load(std::memory_order_relaxed);
}

// These replace the library's versions for the whole test program.
void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size, false);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(size, false);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
