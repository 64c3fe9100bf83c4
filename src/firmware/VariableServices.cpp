/*
 * Implements the variable calls. GetVariable, SetVariable and SetVariableWide build a Request
 * carrying the UCS-2 name. Call either hands the Request to the platform's variable transport, or
 * lays out the parameter block, name and data in low memory and raises the SMI through the command
 * port. Sets pass through SetWithRetry, which repeats a set once when the first answer carries
 * code 87h. LowBuffers frees the low-memory buffers of one call on whichever path Call leaves by.
 */
#include "firmware/VariableServices.h"

#include <cstring>
#include <vector>

#include "base/Create.h"
#include "base/LittleEndian.h"
#include "firmware/AcpiTables.h"
#include "platform/Platform.h"
#include "text/WideString.h"

namespace {

// Low-memory buffers held for one call and released together.
class LowBuffers {
public:
    explicit LowBuffers(platform::LowMemory* memory) : memory_(memory) {}
    LowBuffers(const LowBuffers&) = delete;
    LowBuffers& operator=(const LowBuffers&) = delete;
    ~LowBuffers() {
        for (const platform::LowBuffer& buffer : held_) memory_->Free(buffer);
    }
    bool Get(uint32_t size, platform::LowBuffer& out) {
        // A buffer joins held_ only after it was allocated, so the destructor frees only what was
        // obtained.
        if (memory_ == nullptr || !memory_->Allocate(size, out)) return false;
        held_.push_back(out);
        return true;
    }

private:
    platform::LowMemory* memory_;
    std::vector<platform::LowBuffer> held_;
};

// The UCS-2 copy of an 8-bit name: each byte a unit with high byte 0,
// then 0000h.
std::vector<uint8_t> WideName(const char* name) {
    size_t length = std::strlen(name);
    // A name that is too long gives an empty vector. Callers then pass a size of 0, which Call and
    // CallTransport refuse.
    if (length > static_cast<size_t>(WideString::kMaxUnits)) return {};
    // Example: "Boot" takes 10 bytes, eight for the four units and two for the terminator.
    std::vector<uint8_t> units((length + 1) * 2);
    int16_t size = static_cast<int16_t>(units.size());
    WideString::Widen(name, static_cast<int16_t>(length), units.data(), size);
    // A negative size from Widen counts as failure and gives the empty vector.
    if (size < 0) return {};
    return units;
}

} // namespace

VariableServices::VariableServices() {
    // Another transport needs no port, and the tables are not read for it.
    if (platform::Current().variables != nullptr) return;
    AcpiTables* tables = Create<AcpiTables>();
    if (tables == nullptr) return;
    // The port counts only when the RSDP was found and SmiCommandPort filled it. The tables are
    // released either way.
    if (tables->RsdpFound == 1 && tables->SmiCommandPort(SmiCommandPort)) PortFound = 1;
    Destroy(tables);
}

// The same request through the installed transport; its answer is the
// status code the handler would have given.
bool VariableServices::CallTransport(Request& request, platform::Variables& transport) {
    if (request.guid == nullptr || request.nameUnits == nullptr || request.nameBytes == 0) return false;
    uint32_t dataSize = *request.dataSize;
    uint8_t code = 0;
    if (request.dataOut != nullptr) {
        uint32_t attributes = 0;
        uint32_t returned = dataSize;
        code = transport.Get(request.nameUnits, request.nameBytes, request.guid, attributes, returned,
                             static_cast<uint8_t*>(request.dataOut));
        if (code == 0) {
            // A transport that reports more bytes than the buffer holds fails the call, and the
            // caller's size and attributes are left alone.
            if (returned > dataSize) return false;
            if (request.attributes != nullptr) *request.attributes = attributes;
            *request.dataSize = returned;
        }
    } else {
        if (dataSize != 0 && request.dataIn == nullptr) return false;
        code = transport.Set(request.nameUnits, request.nameBytes, request.guid,
                             request.attributes != nullptr ? *request.attributes : 0, dataSize,
                             static_cast<const uint8_t*>(request.dataIn));
    }
    if (code == 0) return true;
    // The transport's code goes into the high byte, the same form Call leaves, so SetWithRetry
    // reads both alike. Code 87h becomes 8700h.
    request.command = static_cast<uint16_t>(code << 8);
    return false;
}

bool VariableServices::Call(Request& request) {
    const platform::Services& services = platform::Current();
    if (services.variables != nullptr) return CallTransport(request, *services.variables);
    if (PortFound != 1 || services.machine == nullptr || request.guid == nullptr || request.nameUnits == nullptr ||
        request.nameBytes == 0) {
        return false;
    }
    uint32_t dataSize = *request.dataSize;
    // A nonzero size with no buffer is refused, but a get or set of zero bytes still goes ahead.
    if (dataSize != 0 && request.dataIn == nullptr && request.dataOut == nullptr) return false;

    LowBuffers buffers(services.lowMemory);
    platform::LowBuffer block, name, data;
    if (!buffers.Get(kBlockLength, block) || !buffers.Get(request.nameBytes, name) ||
        !buffers.Get(dataSize == 0 ? 1 : dataSize, data)) {
        return false;
    }
    std::memcpy(name.data, request.nameUnits, request.nameBytes);
    // The whole buffer is cleared before any set data is copied in, so a get hands the handler a
    // zeroed area.
    std::memset(data.data, 0, data.size);
    if (request.dataIn != nullptr && dataSize != 0) std::memcpy(data.data, request.dataIn, dataSize);

    std::memset(block.data, 0, kBlockLength);
    std::memcpy(block.data + kGuidOffset, request.guid, 16);
    le::Put32(block.data + kNameAddressOffset, name.address);
    if (request.attributes != nullptr) le::Put32(block.data + kAttributesOffset, *request.attributes);
    le::Put32(block.data + kDataSizeOffset, dataSize);
    le::Put32(block.data + kDataAddressOffset, data.address);
    // The status field starts as the command word, and the handler's answer is read back from the
    // same offset.
    le::Put32(block.data + kStatusOffset, request.command);
    le::Put32(block.data + kBlockAddressOffset, block.address);

    platform::SmiRegisters registers;
    // EAX holds the command word, EBX the block, ESI the status field and EDX the SMI command
    // port.
    registers.eax = request.command;
    registers.ebx = block.address;
    registers.esi = block.address + kStatusOffset;
    registers.edx = SmiCommandPort;
    services.machine->OutWithRegisters(registers);

    uint32_t status = le::Get32(block.data + kStatusOffset);
    // Only bits 8-15 of the status decide the result. A nonzero code there fails the call and is
    // kept in request.command.
    if ((status & 0xFF00) != 0) {
        request.command = static_cast<uint16_t>(status & 0xFF00);
        return false;
    }
    if (request.dataOut != nullptr) {
        // A size beyond the caller's buffer cannot be delivered.
        uint32_t returned = le::Get32(block.data + kDataSizeOffset);
        if (returned > dataSize) return false;
        std::memcpy(request.dataOut, data.data, returned);
        if (request.attributes != nullptr) *request.attributes = le::Get32(block.data + kAttributesOffset);
        *request.dataSize = returned;
    }
    return true;
}

bool VariableServices::SetWithRetry(Request& request) {
    if (Call(request)) return true;
    // Only code 87h leads to a second attempt. The command word is restored because the failed
    // Call replaced it with the status.
    if ((request.command >> 8) != kRetryCode) return false;
    request.command = kSetCommand;
    return Call(request);
}

bool VariableServices::GetVariable(const char* name, const uint8_t guid[16], uint32_t* attributes, uint32_t& dataSize,
                                   void* data) {
    if (name == nullptr || data == nullptr) return false;
    std::vector<uint8_t> units = WideName(name);
    // A local copy lets dataSize change only when Call succeeds.
    uint32_t size = dataSize;
    Request request{kGetCommand, guid,  units.data(), static_cast<uint32_t>(units.size()),
                    attributes,  &size, nullptr,      data};
    if (!Call(request)) return false;
    dataSize = size;
    return true;
}

bool VariableServices::SetVariable(const char* name, const uint8_t guid[16], uint32_t attributes, uint32_t dataSize,
                                   const void* data) {
    if (name == nullptr) return false;
    std::vector<uint8_t> units = WideName(name);
    Request request{kSetCommand, guid,      units.data(), static_cast<uint32_t>(units.size()),
                    &attributes, &dataSize, data,         nullptr};
    return SetWithRetry(request);
}

bool VariableServices::SetVariableWide(const uint8_t* name, const uint8_t guid[16], uint32_t attributes,
                                       uint32_t dataSize, const void* data) {
    int16_t length = WideString::UnitLength(name);
    // length counts the units before 0000h, and the byte count adds the terminator. A 7-unit name
    // gives 16 bytes.
    if (length < 0 || length >= WideString::kMaxUnits) return false;
    Request request{kSetCommand, guid,      name, (static_cast<uint32_t>(length) + 1) * 2,
                    &attributes, &dataSize, data, nullptr};
    return SetWithRetry(request);
}

VariableServices* TheVariables = nullptr;
