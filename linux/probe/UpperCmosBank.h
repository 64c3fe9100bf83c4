#pragma once
// Where a PC's upper CMOS bank (registers 80h-FFh) answers, found by reading
// only: the index port of the first pair of 72h/73h and 74h/75h in which a
// register reads other than FFh (an absent bank floats high).
#include <cstdint>

class HardwareAccess;

namespace linuxpc {

// 72h, 74h, or 0 when neither pair answers.
uint8_t UpperCmosBank(HardwareAccess& hw);

} // namespace linuxpc
