#pragma once
// The program's heap: memory DOS gives the program's own block, grown with
// INT 21h function 4Ah as allocations need it, so that the rest of
// conventional memory stays free for the command interpreter.
#include <cstddef>

namespace dos {

void* HeapAllocate(size_t size);
void HeapFree(void* block);

} // namespace dos
