/*
 * Holds the demo board as TOML text built into the program and builds its Board through
 * ParseBoardText, the same parser and checks that a board file goes through. DemoBoardText hands
 * out the raw text without parsing it. DemoBoard parses the text again on every call and stops the
 * program, after printing the parser's message, if the text is refused.
 */
#include <cstdio>
#include <cstdlib>

#include "sim/board/BoardFile.h"

namespace sim {
namespace {

// The same text as boards/demo.toml.
constexpr char kDemoBoardText[] = R"toml(# The built-in demo board: a current desktop board with a Zen+ processor on a
# B450-class chipset. A run that names no board file runs on this board.
name = "demo"
ram = 0x4000000                    # 64 MiB

[firmware]
model = "DEMO-B450M"
phase = "P"
major = 1
minor = 5
revision = "0"
date = "2026-09-04"
tag = "DEMO"
min_major = 1
min_minor = 0
address = 0xF8000

[acpi]
smi_command_port = 0xB2
rsdp_revision = 2
rsdp_address = 0xF6A20
ssdt_count = 2
oem_id = "DEMO"

[smi]
handler = true

[video]
colour_adapter = true

[nvram]
capacity = 0x10000

[pci]
ecam_base = 0xE0000000

[[pci.function]]                   # root complex
device = 0x00
vendor_id = 0x1022
device_id = 0x1450
class = 0x06
subsystem_vendor_id = 0x1F3C       # the board maker
subsystem_id = 0x7B86

[[pci.function]]                   # host bridge dummy
device = 0x01
vendor_id = 0x1022
device_id = 0x1452
class = 0x06

[[pci.function]]                   # general-purpose bridge to bus 3
device = 0x01
function = 0x01
vendor_id = 0x1022
device_id = 0x1453
class = 0x06
subclass = 0x04
config = [{ offset = 0x18, bytes = [0x00, 0x03, 0x03] }]

[[pci.function]]                   # SMBus controller
device = 0x14
vendor_id = 0x1022
device_id = 0x790B
class = 0x0C
subclass = 0x05
revision = 0x61
subsystem_vendor_id = 0x1F3C
subsystem_id = 0x7B86
multi_function = true

[[pci.function]]                   # LPC bridge
device = 0x14
function = 0x03
vendor_id = 0x1022
device_id = 0x790E
class = 0x06
subclass = 0x01
revision = 0x51

[[pci.function]]                   # data fabric, functions 0 to 7
device = 0x18
vendor_id = 0x1022
device_id = 0x1460
class = 0x06
multi_function = true

[[pci.function]]
device = 0x18
function = 1
vendor_id = 0x1022
device_id = 0x1461
class = 0x06

[[pci.function]]
device = 0x18
function = 2
vendor_id = 0x1022
device_id = 0x1462
class = 0x06

[[pci.function]]
device = 0x18
function = 3
vendor_id = 0x1022
device_id = 0x1463
class = 0x06

[[pci.function]]
device = 0x18
function = 4
vendor_id = 0x1022
device_id = 0x1464
class = 0x06

[[pci.function]]
device = 0x18
function = 5
vendor_id = 0x1022
device_id = 0x1465
class = 0x06

[[pci.function]]
device = 0x18
function = 6
vendor_id = 0x1022
device_id = 0x1466
class = 0x06

[[pci.function]]
device = 0x18
function = 7
vendor_id = 0x1022
device_id = 0x1467
class = 0x06

[[pci.function]]                   # chipset USB 3.1 controller
bus = 0x03
vendor_id = 0x1022
device_id = 0x43D5
class = 0x0C
subclass = 0x03
prog_if = 0x30
revision = 0x01
multi_function = true
subsystem_vendor_id = 0x1F3C
subsystem_id = 0x7B86

[[pci.function]]                   # chipset SATA controller (AHCI)
bus = 0x03
function = 0x01
vendor_id = 0x1022
device_id = 0x43C8
class = 0x01
subclass = 0x06
prog_if = 0x01
revision = 0x01

[[pci.function]]                   # chipset PCI Express bridge
bus = 0x03
function = 0x02
vendor_id = 0x1022
device_id = 0x43C6
class = 0x06
subclass = 0x04
revision = 0x01

[cpu]

[[cpu.cpuid]]
leaf = 0x00000000
eax = 0x0000000D
ebx = 0x68747541                   # "AuthenticAMD"
ecx = 0x444D4163
edx = 0x69746E65

[[cpu.cpuid]]
leaf = 0x00000001
eax = 0x00800F82                   # family 17h, model 08h, stepping 2
ebx = 0x000C0800
ecx = 0x7ED8320B
edx = 0x178BFBFF

[[cpu.cpuid]]
leaf = 0x80000000
eax = 0x8000001F
ebx = 0x68747541
ecx = 0x444D4163
edx = 0x69746E65

[[cpu.cpuid]]
leaf = 0x80000001
eax = 0x00800F82
ecx = 0x35C233FF
edx = 0x2FD3FBFF

[[cpu.msr]]                        # local APIC base, bootstrap processor
index = 0x0000001B
value = 0xFEE00900

[[cpu.msr]]                        # hardware configuration
index = 0xC0010015
value = 0x09000011

[[cpu.msr]]                        # memory-mapped configuration base: E0000000h, 256 buses, enabled
index = 0xC0010058
value = 0xE0000021

[[cpu.msr]]                        # northbridge configuration
index = 0xC001001F
value = 0x0000000000000000

[cmos]
upper_bank_port = 0x72

[[cmos.register]]                  # status register A: 32.768 kHz divider, 1024 Hz rate
index = 0x0A
value = 0x26

[[cmos.register]]                  # status register B: 24-hour mode, BCD
index = 0x0B
value = 0x02

[[cmos.register]]                  # status register D: valid RAM and time
index = 0x0D
value = 0x80
)toml";

} // namespace

// The view points into a constexpr array with static storage, so it stays valid for the whole run.
// Its length is measured up to the terminating NUL, so the NUL is not part of the text.
std::string_view DemoBoardText() { return kDemoBoardText; }

// Each call parses the text again and returns a new Board by value, so callers never share one
// demo board.
Board DemoBoard() {
    // ParseBoardText fills this only when it refuses the text; it is read only on that path.
    std::string error;
    // The origin string stands in for a file name in any message. The folder "." is only used to
    // resolve image files, and the text above names no file.
    std::optional<Board> board = ParseBoardText(kDemoBoardText, "built-in demo board", ".", error);
    // The text is part of the program; a refusal is a build fault.
    if (!board) {
        // The message is printed first because std::abort ends the program at once, without
        // unwinding or running any other clean-up.
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // The optional holds a value here, since the refusal branch never returns.
    return *board;
}

} // namespace sim
