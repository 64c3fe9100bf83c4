/*
 * Keeps a first-fit heap of headed blocks laid end to end from __heap_start to heapEnd.
 * HeapAllocate takes the first free block large enough and splits off the rest; when none fits,
 * Grow has DOS enlarge the program's memory block, appends the new space as one free block, and
 * Merge joins free neighbours. HeapFree marks a block free and merges again; the throwing
 * allocation operators end the program when no memory is left.
 */
#include "dos/runtime/Heap.h"

#include <cstdint>
#include <new>

#include "dos/Interrupts.h"
#include "dos/runtime/CxxSupport.h"

extern "C" char __heap_start[];

namespace dos {

namespace {

// Every block starts with its size (header included) and whether it is free;
// blocks lie one after another from the heap's start to its end.
struct Header {
    uint32_t size;
    uint32_t free;
};
constexpr uint32_t kAlign = 8;
constexpr uint32_t kGrowth = 0x4000; // paragraphs asked of DOS at least: 16 KiB

char* heapEnd = nullptr;

Header* First() { return reinterpret_cast<Header*>(__heap_start); }
Header* After(Header* block) { return reinterpret_cast<Header*>(reinterpret_cast<char*>(block) + block->size); }

// Resizes the program's block (PSP to heap end) to hold `bytes` more; false
// when DOS has not that much free after the block.
bool Grow(uint32_t bytes) {
    // Grows by at least 16 KiB, so small allocations do not each call DOS.
    if (bytes < kGrowth) bytes = kGrowth;
    char* end = heapEnd != nullptr ? heapEnd : __heap_start;
    const uint32_t newEnd = Linear(end) + bytes;
    // DOS counts the block in paragraphs from the PSP, rounded up: an end 0x10001 bytes past the
    // PSP's base needs 0x1001 paragraphs.
    const uint32_t paragraphs = (newEnd - (static_cast<uint32_t>(Psp()) << 4) + 15) >> 4;
    if (paragraphs > 0xFFFF) return false;
    InterruptRegisters r;
    r.eax = 0x4A00;
    r.ebx = paragraphs;
    r.es = Psp();
    r = Interrupt(0x21, r);
    if ((r.flags & CarryFlag) != 0) return false;
    Header* added = reinterpret_cast<Header*>(end);
    added->size = bytes;
    added->free = 1;
    heapEnd = end + bytes;
    return true;
}

void Merge() {
    for (Header* b = First(); reinterpret_cast<char*>(b) < heapEnd; b = After(b)) {
        // Absorbs each following free block into b until a used block or the heap's end, so a run
        // of free blocks becomes one.
        while (b->free != 0) {
            Header* next = After(b);
            if (reinterpret_cast<char*>(next) >= heapEnd || next->free == 0) break;
            b->size += next->size;
        }
    }
}

Header* FindFree(uint32_t need) {
    if (heapEnd == nullptr) return nullptr;
    for (Header* b = First(); reinterpret_cast<char*>(b) < heapEnd; b = After(b)) {
        if (b->free != 0 && b->size >= need) return b;
    }
    return nullptr;
}

} // namespace

void* HeapAllocate(size_t size) {
    if (size > 0x100000) return nullptr;
    // Rounds the request plus its 8-byte header up to a multiple of 8: 13 bytes need a 24-byte
    // block.
    const uint32_t need = (static_cast<uint32_t>(size) + sizeof(Header) + kAlign - 1) & ~(kAlign - 1);
    Header* block = FindFree(need);
    if (block == nullptr) {
        if (!Grow(need)) return nullptr;
        Merge();
        block = FindFree(need);
        if (block == nullptr) return nullptr;
    }
    // Splits only when the leftover holds a header and at least 8 bytes more; otherwise the whole
    // block is handed out.
    if (block->size >= need + sizeof(Header) + kAlign) {
        Header* rest = reinterpret_cast<Header*>(reinterpret_cast<char*>(block) + need);
        rest->size = block->size - need;
        rest->free = 1;
        block->size = need;
    }
    block->free = 0;
    // The caller gets the memory just past the header, which HeapFree finds again at pointer[-1].
    return block + 1;
}

void HeapFree(void* pointer) {
    if (pointer == nullptr) return;
    static_cast<Header*>(pointer)[-1].free = 1;
    Merge();
}

} // namespace dos

namespace {
void* Required(size_t size) {
    void* block = dos::HeapAllocate(size);
    if (block == nullptr) dos::FatalError("out of memory");
    return block;
}
} // namespace

void* operator new(size_t size) { return Required(size); }
void* operator new[](size_t size) { return Required(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return dos::HeapAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return dos::HeapAllocate(size); }
void operator delete(void* block) noexcept { dos::HeapFree(block); }
void operator delete[](void* block) noexcept { dos::HeapFree(block); }
void operator delete(void* block, size_t) noexcept { dos::HeapFree(block); }
void operator delete[](void* block, size_t) noexcept { dos::HeapFree(block); }
