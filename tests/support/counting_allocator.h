#pragma once
// Linking counting_allocator.cpp into a test binary replaces the global allocation
// functions with ones that count every operator new, so that a test can prove a stretch
// of work allocates nothing, or make one allocation fail. Link it into a binary of its
// own, and only there.

namespace counting_allocator {

// Allocations since the process started.
long Allocations();

// The next operator new (not the nothrow one) made while when() holds throws
// std::bad_alloc instead, once; null disarms. when() is asked at every allocation, so it
// must not allocate itself.
void FailOnce(bool (*when)());

}  // namespace counting_allocator
