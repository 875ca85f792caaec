#include "failing_allocation.h"

#include <atomic>
#include <new>

namespace {

std::atomic<bool> failing{false};

// The memory comes from the ordinary allocation of the same form, so the ordinary deletion
// releases it.
void *allocateOrNull(void *(*allocate)(std::size_t), std::size_t size) noexcept
{
    if (failing)
        return nullptr;
    try {
        return allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

FailingAllocation::FailingAllocation()
{
    failing = true;
}

FailingAllocation::~FailingAllocation()
{
    failing = false;
}

// These replace the library's versions for the whole test program.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(::operator new[], size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNull(::operator new, size);
}
