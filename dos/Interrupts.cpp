#include "dos/Interrupts.h"

extern "C" {
void CallInterrupt(uint8_t vector, dos::InterruptRegisters* registers);
extern uint16_t PspSegment;
}

namespace dos {

InterruptRegisters Interrupt(uint8_t vector, InterruptRegisters registers) {
    if (registers.ds == 0) registers.ds = LoadSegment();
    if (registers.es == 0) registers.es = LoadSegment();
    CallInterrupt(vector, &registers);
    return registers;
}

uint16_t LoadSegment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint8_t PeekFar8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovb %%es:(%2), %0\n\tpopw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset));
    return value;
}

void PokeFar16(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovw %2, %%es:(%1)\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "r"(value)
                 : "memory");
}

uint16_t Psp() { return PspSegment; }

} // namespace dos
