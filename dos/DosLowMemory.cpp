#include "dos/DosLowMemory.h"

#include "dos/Interrupts.h"
#include "dos/runtime/Heap.h"

namespace dos {

bool DosLowMemory::Allocate(uint32_t size, platform::LowBuffer& out) {
    void* block = HeapAllocate(size);
    if (block == nullptr) return false;
    out.data = static_cast<uint8_t*>(block);
    out.address = Linear(block);
    out.size = size;
    return true;
}

void DosLowMemory::Free(const platform::LowBuffer& buffer) { HeapFree(buffer.data); }

} // namespace dos
