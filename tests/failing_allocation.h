#pragma once

// While an instance lives, every non-throwing allocation of the program, of an array or of a
// single object, fails, as it would when memory runs out. The code under test allocates its grown
// buffers, and the objects that it hands to the host, that way.
class FailingAllocation
{
public:
    FailingAllocation();
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation &) = delete;
    FailingAllocation &operator=(const FailingAllocation &) = delete;
};
