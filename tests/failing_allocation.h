#pragma once

// While an instance lives, every non-throwing array allocation of the program fails, as it would
// when memory runs out. The code under test allocates its grown buffers that way.
class FailingAllocation
{
public:
    FailingAllocation();
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation &) = delete;
    FailingAllocation &operator=(const FailingAllocation &) = delete;
};
