#pragma once

// Counts every allocation of the program that links allocation_counter.cpp, which replaces
// the global operator new.
long long allocationCount();
