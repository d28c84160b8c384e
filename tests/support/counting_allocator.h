#pragma once
// Linking counting_allocator.cpp into a test binary replaces the global allocation
// functions with ones that count every operator new, so that a test can prove a stretch
// of work allocates nothing. Link it into a binary of its own, and only there.

namespace counting_allocator {

// Allocations since the process started.
long Allocations();

}  // namespace counting_allocator
