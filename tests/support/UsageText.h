#pragma once
// The usage text "/?" prints, byte for byte.

inline constexpr const char* UsageText = "\nUsage: Tolvex <Option1 Option2 ...>\n"
                                         "\t/ALL     - Set all flags\n"
                                         "\t/C       - For BIOS QT Aging\n"
                                         "\t/X       - For Burnning BIOS Without Checking\n"
                                         "\t/ME      - For Updating ME Driver\n"
                                         "\t/S       - Running Silent\n"
                                         "\t/GBE     - For Intel Lan Firmware\n"
                                         "\t/HOLE    - For Burning Special Data\n"
                                         "\t/ROM:XXX - Assign a ROM file\n"
                                         "\t/NR      - Don't reboot after process done\n";
