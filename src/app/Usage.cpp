/*
 * Prints the switch list for the update tool, one tab-indented line per switch, after a blank line
 * from the leading newline.
 */
#include "app/Usage.h"

#include "base/Console.h"

void PrintUsage() {
    Printf("\nUsage: Tolvex <Option1 Option2 ...>\n");
    Printf("\t/ALL     - Set all flags\n");
    Printf("\t/C       - For BIOS QT Aging\n");
    Printf("\t/X       - For Burnning BIOS Without Checking\n");
    Printf("\t/ME      - For Updating ME Driver\n");
    Printf("\t/S       - Running Silent\n");
    Printf("\t/GBE     - For Intel Lan Firmware\n");
    Printf("\t/HOLE    - For Burning Special Data\n");
    Printf("\t/ROM:XXX - Assign a ROM file\n");
    Printf("\t/NR      - Don't reboot after process done\n");
}
