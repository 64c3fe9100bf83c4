#pragma once
// The result line on formatted output: "Success\n\r" for 0, else "Fail\n\r".
#include <cstdint>

void PrintResult(uint16_t failed);
