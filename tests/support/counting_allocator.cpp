// Global allocation functions that count every operator new (see counting_allocator.h).

#include "tests/support/counting_allocator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

long allocations = 0;
bool (*failWhen)() = nullptr;

// The count goes up before the condition is asked, so an allocation made to fail is counted as
// well.
void CountAndMaybeFail()
{
    ++allocations;
    if (failWhen != nullptr && failWhen()) {
        // Disarmed before the throw, so one arming gives one failure and later allocations go
        // through again.
        failWhen = nullptr;
        throw std::bad_alloc();
    }
}

void* Allocate(std::size_t size)
{
    CountAndMaybeFail();
    // malloc may answer a size of zero with null, which operator new must not return, so one byte
    // is asked for instead.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Over-aligned blocks come from malloc too (not every C library has aligned_alloc): the
// block is padded, and the address malloc gave is kept just below the aligned one.
void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    CountAndMaybeFail();
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Room for the rounding up and for the saved pointer: the aligned address is at most align - 1
    // bytes past first, so size bytes still fit behind it.
    void* raw = std::malloc(size + align + sizeof(void*));
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    // Rounds first up to a multiple of align. With 8-byte pointers, raw 0x1010 and align 64, first
    // is 0x1018, the block starts at 0x1040 and raw is kept at 0x1038.
    void** aligned = reinterpret_cast<void**>((first + align - 1) / align * align);
    aligned[-1] = raw;
    return aligned;
}

void FreeAligned(void* block)
{
    if (block != nullptr) {
        std::free(static_cast<void**>(block)[-1]);
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms count but never ask failWhen; a failed malloc comes back as null.
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// The aligned forms must go through FreeAligned, since their address is not the one malloc
// returned.
void operator delete(void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }

long counting_allocator::Allocations()
{
    return allocations;
}

void counting_allocator::FailOnce(bool (*when)())
{
    failWhen = when;
}
