/*
 * Models the clock lazily, with no timer of its own: every access to the standard bank first calls
 * CatchUp, which moves seconds, minutes and hours forward by the whole seconds of machine time
 * since the last update. The update-in-progress flag is never stored; it is worked out from the
 * time whenever status A is read. The upper bank is plain storage with no clock behaviour. The
 * constructor sets the defaults, then applies the board's registers, then clears any stored flag
 * and starts counting seconds from the current time.
 */
#include "sim/devices/Cmos.h"

namespace sim {

namespace {

constexpr uint8_t StatusB = 0x0B;
constexpr uint8_t StatusD = 0x0D;
constexpr uint8_t kBinary = 0x04; // status B: binary, not BCD
constexpr uint8_t kSet = 0x80;    // status B: updates halted

// For example, FromBcd(0x59, false) gives 59, and ToBcd(59, false) gives 0x59.
uint8_t FromBcd(uint8_t v, bool binary) { return binary ? v : static_cast<uint8_t>((v >> 4) * 10 + (v & 0x0F)); }
uint8_t ToBcd(unsigned v, bool binary) {
    return binary ? static_cast<uint8_t>(v) : static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

} // namespace

Cmos::Cmos(const CmosConfig& config, const Timebase& time)
    : time_(time), upperPort_(config.upperBankPort), stuck_(config.updateStuck) {
    // These defaults are set before the board's registers, so the board can override them.
    standard_[StatusA] = 0x26;
    standard_[StatusB] = 0x02;
    standard_[StatusD] = 0x80;
    for (const auto& [index, value] : config.registers) {
        // Indexes from 80h upward go to the upper bank with bit 7 dropped, so 85h is stored in
        // upper_[5].
        if (index < 0x80) {
            standard_[index] = value;
        } else {
            upper_[index & 0x7Fu] = value;
        }
    }
    standard_[StatusA] &= static_cast<uint8_t>(~kUpdateInProgress);
    // Only seconds that pass after construction are applied to the clock.
    updatedSeconds_ = time_.Microseconds() / kSecond;
}

void Cmos::ClaimPorts(PortBus& bus) {
    bus.Claim(0x70, 2, this);
    // The upper bank's ports are claimed only for 72h or 74h; with any other port the bank can
    // still be set up, but it cannot be reached from ports.
    if (upperPort_ == 0x72 || upperPort_ == 0x74) bus.Claim(upperPort_, 2, this);
}

// The flag is set for the last 2228 us of each second, so at 5 998 000 us the offset is 998 000,
// which is at least 997 772, and the flag reads as set.
bool Cmos::UpdateInProgress() const { return stuck_ || time_.Microseconds() % kSecond >= kSecond - kUpdateWindow; }

void Cmos::CatchUp() {
    uint64_t seconds = time_.Microseconds() / kSecond;
    if (seconds <= updatedSeconds_) return;
    uint64_t passed = seconds - updatedSeconds_;
    // The count moves forward even while updates are halted, so any seconds spent halted are
    // dropped rather than applied later.
    updatedSeconds_ = seconds;
    if ((standard_[StatusB] & kSet) != 0) return;
    bool binary = (standard_[StatusB] & kBinary) != 0;
    // The modulo keeps invalid stored values in range. For example, 23:59:58 plus 3 seconds gives
    // 86401 % 86400 = 1, which is 00:00:01. Only these three registers change.
    unsigned s = FromBcd(standard_[0x00], binary) % 60;
    unsigned m = FromBcd(standard_[0x02], binary) % 60;
    unsigned h = FromBcd(standard_[0x04], binary) % 24;
    uint64_t total = (h * 3600u + m * 60u + s + passed) % 86400u;
    standard_[0x00] = ToBcd(static_cast<unsigned>(total % 60), binary);
    standard_[0x02] = ToBcd(static_cast<unsigned>(total / 60 % 60), binary);
    standard_[0x04] = ToBcd(static_cast<unsigned>(total / 3600), binary);
}

uint8_t Cmos::ReadStandard(uint8_t index) {
    CatchUp();
    uint8_t value = standard_[index & 0x7Fu];
    // The stored bit is replaced by the value computed from the time.
    if ((index & 0x7Fu) == StatusA) {
        value = static_cast<uint8_t>((value & ~kUpdateInProgress) | (UpdateInProgress() ? kUpdateInProgress : 0));
    }
    return value;
}

void Cmos::WriteStandard(uint8_t index, uint8_t value) {
    CatchUp();
    index &= 0x7Fu;
    // The update-in-progress bit can never be written, and writes to status D are dropped.
    if (index == StatusA) value &= static_cast<uint8_t>(~kUpdateInProgress);
    if (index == StatusD) return; // read-only
    standard_[index] = value;
}

uint8_t Cmos::Register(uint8_t index) { return index < 0x80 ? ReadStandard(index) : upper_[index & 0x7Fu]; }

// The value is stored exactly as given, with no CatchUp and without the status A and D rules that
// port writes go through.
void Cmos::SetRegister(uint8_t index, uint8_t value) {
    if (index < 0x80) {
        standard_[index] = value;
    } else {
        upper_[index & 0x7Fu] = value;
    }
}

bool Cmos::In(uint16_t port, unsigned bytes, uint32_t& value) {
    if (bytes != 1) return false;
    if (port == 0x71) {
        value = ReadStandard(index_);
        return true;
    }
    if (port == upperPort_ + 1u) {
        value = upper_[upperIndex_];
        return true;
    }
    // Reads of 70h and of the upper index port are refused.
    return false; // the index ports are write-only
}

bool Cmos::Out(uint16_t port, unsigned bytes, uint32_t value) {
    if (bytes != 1) return false;
    uint8_t byte = static_cast<uint8_t>(value);
    if (port == 0x70) {
        // The NMI mask bit is dropped and not kept anywhere.
        index_ = byte & 0x7Fu;
    } else if (port == 0x71) {
        WriteStandard(index_, byte);
    } else if (port == upperPort_) {
        upperIndex_ = byte & 0x7Fu;
    } else if (port == upperPort_ + 1u) {
        upper_[upperIndex_] = byte;
    }
    return true;
}

} // namespace sim
