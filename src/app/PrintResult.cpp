/*
 * Prints the outcome word, with a zero failure count meaning success.
 */
#include "app/PrintResult.h"

#include "base/Console.h"

void PrintResult(uint16_t failed) { Printf(failed == 0 ? "Success\n\r" : "Fail\n\r"); }
