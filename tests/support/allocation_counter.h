#pragma once

// Counts heap allocations. A test binary that links allocation_counter.cpp replaces the global
// allocator with a counting one, so it must be a binary of its own.

namespace kestrin::testing {

long allocationCount();

template <typename Work>
long allocationsDuring(Work work) {
    const long before = allocationCount();
    work();
    return allocationCount() - before;
}

}  // namespace kestrin::testing
