#pragma once

// While an instance lives, allocations of the program fail, as they would when memory runs out.
// By default every non-throwing allocation, of an array or of a single object, fails: the code
// under test allocates its grown buffers, and the objects that it hands to the host, that way.
// Given a count, the allocation that follows the first `granted` fails, whatever its form (a
// non-throwing one answers null, any other throws std::bad_alloc), and the later ones succeed.
class FailingAllocation
{
public:
    FailingAllocation();
    explicit FailingAllocation(long long granted);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation &) = delete;
    FailingAllocation &operator=(const FailingAllocation &) = delete;

    // The allocations of any form that the program has made so far, failed ones included.
    static long long count();
};
