// The firmware's SMI variable handler over arbitrary call blocks, names and
// sizes, and VariableServices over arbitrary names and sizes on the demo
// board.
//
// The handler part lays the input into a 16 KiB firmware-visible window at
// address 0 (everything else is refused by the memory) and makes up to four
// calls with registers from the input. Every answer is a known status; a
// malformed call (another function, no readable terminated name, a block
// outside memory) is never answered with success; a successful get wrote
// the stored data, size and attributes; a successful set stored exactly the
// bytes in memory (or deleted the variable); the store never exceeds its
// capacity.
//
// The service part sets and gets variables named by the input through the
// program's VariableServices: a set that succeeded is read back unchanged,
// and a get into a buffer too small fails and leaves size and attributes.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/NvramStore.h"
#include "sim/firmware/SmiVariableHandler.h"
#include "sim/firmware/VariableStatus.h"
#include "support/FuzzSupport.h"
#include "support/SimulatedBoard.h"

namespace {

namespace status = sim::variable_status;

constexpr uint32_t kWindow = 0x4000;

class WindowMemory : public sim::FirmwareMemory {
public:
    bool Read(uint32_t address, uint8_t* bytes, uint32_t count) override {
        if (!Inside(address, count)) return false;
        std::memcpy(bytes, data.data() + address, count);
        return true;
    }
    bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
        if (!Inside(address, count)) return false;
        std::memcpy(data.data() + address, bytes, count);
        return true;
    }
    static bool Inside(uint32_t address, uint32_t count) { return static_cast<uint64_t>(address) + count <= kWindow; }
    uint32_t Le32(uint32_t address) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | data[address + static_cast<uint32_t>(i)];
        return v;
    }
    std::vector<uint8_t> data = std::vector<uint8_t>(kWindow, 0);
};

std::optional<std::u16string> NameAt(const WindowMemory& memory, uint32_t address) {
    std::u16string name;
    for (uint32_t i = 0; i < sim::kMaxNameUnits; ++i) {
        const uint64_t at = static_cast<uint64_t>(address) + 2 * i;
        if (at + 2 > kWindow) return std::nullopt;
        const char16_t c = static_cast<char16_t>(memory.data[at] | memory.data[at + 1] << 8);
        if (c == 0) return name.empty() ? std::nullopt : std::optional<std::u16string>(name);
        name.push_back(c);
    }
    return std::nullopt;
}

void HandlerCalls(FuzzInput& in) {
    sim::NvramStore store(0x1000);
    sim::SmiConfig config;
    sim::SmiVariableHandler handler(store, config);
    WindowMemory memory;
    // The window's content: offset (u16) and bytes, a few times.
    for (int i = 0; i < 6 && in.Left() > 3; ++i) {
        const uint16_t at = static_cast<uint16_t>(in.Word() % kWindow);
        const std::vector<uint8_t> bytes = in.Piece();
        std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), kWindow - at), memory.data.begin() + at);
    }
    for (int call = 0; call < 4 && in.Left() > 0; ++call) {
        const uint8_t value = in.Byte() & 1 ? sim::kVariableCommand : 0x00;
        platform::SmiRegisters registers;
        registers.eax = static_cast<uint32_t>(in.Byte() % 5) << 8 | value;
        const uint8_t how = in.Byte();
        registers.ebx = (how & 1) ? in.Dword() : in.Word() % kWindow;
        registers.esi = (how & 2) ? in.Dword() : in.Word() % kWindow;
        const bool statusReadable = WindowMemory::Inside(registers.esi, 2);
        const uint8_t marker = 0xA5;
        if (statusReadable) memory.data[registers.esi + 1] = marker;
        const std::vector<uint8_t> before = memory.data;
        handler.OnCommandWrite(value, registers, memory);
        FUZZ_CHECK(store.Used() <= store.Capacity(), "the store within its capacity");
        if (value != sim::kVariableCommand) {
            FUZZ_CHECK(memory.data == before, "another command byte changes nothing");
            continue;
        }
        if (!statusReadable) continue;
        const uint8_t answer = memory.data[registers.esi + 1];
        // The status byte may be the block's own data when the fields overlap.
        if (answer == marker && before[registers.esi + 1] == marker && memory.data != before) continue;
        FUZZ_CHECK(answer == status::kSuccess || answer == status::kInvalidParameter ||
                       answer == status::kBufferTooSmall || answer == status::kOutOfResources ||
                       answer == status::kNotFound,
                   "a known status: " + std::to_string(answer));
        if (answer != status::kSuccess) continue;
        const uint8_t function = static_cast<uint8_t>(registers.eax >> 8);
        FUZZ_CHECK(function == sim::kGetFunction || function == sim::kSetFunction, "success for another function");
        FUZZ_CHECK(WindowMemory::Inside(registers.ebx, sim::kVariableCallBlockSize),
                   "success for a block outside memory");
        WindowMemory old;
        old.data = before;
        const std::optional<std::u16string> name = NameAt(old, old.Le32(registers.ebx + 16));
        FUZZ_CHECK(name.has_value(), "success for a name that cannot be read");
        host::Guid guid;
        std::copy_n(before.begin() + registers.ebx, 16, guid.begin());
        const sim::NvramVariable* stored = store.Find(*name, guid);
        const uint32_t size = old.Le32(registers.ebx + 24);
        if (function == sim::kSetFunction) {
            if (size == 0) {
                FUZZ_CHECK(stored == nullptr, "a set of size 0 deletes");
            } else {
                FUZZ_CHECK(stored != nullptr, "a set stores");
                const uint32_t data = old.Le32(registers.ebx + 28);
                FUZZ_CHECK(stored->data == std::vector<uint8_t>(before.begin() + data, before.begin() + data + size),
                           "the stored bytes are the caller's");
                FUZZ_CHECK(stored->attributes == old.Le32(registers.ebx + 20), "the stored attributes");
            }
        } else {
            FUZZ_CHECK(stored != nullptr, "a get of nothing succeeded");
            FUZZ_CHECK(stored->data.size() <= size, "a get into a buffer too small succeeded");
            // The handler writes the data first, then the attributes and the
            // size into the block, so the data may be overwritten by them.
            const uint32_t blockEnd = registers.ebx + sim::kVariableCallBlockSize;
            const uint32_t data = old.Le32(registers.ebx + 28);
            const bool overlaps = data < blockEnd && data + stored->data.size() > registers.ebx;
            if (!overlaps && !(registers.esi + 1 >= data && registers.esi + 1 < data + stored->data.size())) {
                FUZZ_CHECK(std::equal(stored->data.begin(), stored->data.end(), memory.data.begin() + data),
                           "the data got");
            }
            FUZZ_CHECK(memory.Le32(registers.ebx + 24) == stored->data.size() ||
                           registers.esi + 1 - registers.ebx - 24 < 4,
                       "the size got");
        }
    }
}

struct ServiceRig {
    ServiceRig() : board(sim::Board()) {
        board.InstallFirmware();
        board.CreateProgramObjects();
        initial = board.store;
    }
    SimulatedBoard board;
    sim::NvramStore initial{0};
};

void ServiceCalls(FuzzInput& in) {
    static ServiceRig rig;
    rig.board.store = rig.initial;
    for (int call = 0; call < 3 && in.Left() > 0; ++call) {
        const std::vector<uint8_t> nameBytes = in.Piece();
        const std::string name(std::string(nameBytes.begin(), nameBytes.end()).c_str());
        uint8_t guid[16];
        for (uint8_t& g : guid) g = in.Byte();
        const uint32_t attributes = in.Byte() & 7;
        const std::vector<uint8_t> data = in.Bytes(in.Word() % 3000);
        const bool set = TheVariables->SetVariable(name.c_str(), guid, attributes, static_cast<uint32_t>(data.size()),
                                                   data.empty() ? nullptr : data.data());
        if (name.empty()) FUZZ_CHECK(!set, "a set without a name");
        std::vector<uint8_t> got(4096, 0xCC);
        uint32_t size = static_cast<uint32_t>(got.size());
        uint32_t attributesGot = 0xDEAD;
        const bool get = TheVariables->GetVariable(name.c_str(), guid, &attributesGot, size, got.data());
        if (set && !data.empty()) {
            FUZZ_CHECK(get, "a variable set is read back");
            FUZZ_CHECK(size == data.size() && std::equal(data.begin(), data.end(), got.begin()), "the data read back");
            FUZZ_CHECK(attributesGot == attributes, "the attributes read back");
            if (!data.empty()) {
                uint32_t small = static_cast<uint32_t>(data.size() - 1);
                uint32_t keep = 0xBEEF;
                FUZZ_CHECK(!TheVariables->GetVariable(name.c_str(), guid, &keep, small, got.data()),
                           "a buffer too small");
                FUZZ_CHECK(small == data.size() - 1 && keep == 0xBEEF, "a failed get leaves size and attributes");
            }
        } else if (set) {
            FUZZ_CHECK(!get, "a set of no data deletes");
        }
        if (!get) FUZZ_CHECK(size == got.size() && attributesGot == 0xDEAD, "a failed get leaves size and attributes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    if (in.Byte() & 1) {
        ServiceCalls(in);
    } else {
        HandlerCalls(in);
    }
    return 0;
}
