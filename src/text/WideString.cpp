/*
 * Keeps a text as UCS-2 units in an owned buffer and converts between 8-bit bytes and units, which
 * widen with a zero high byte and narrow to their low byte. Each way of setting a WideString,
 * whether construction, AssignUnits, AssignText or Assign, goes through SetFromUnits or
 * SetFromText. Those build a complete new buffer and hand it to Adopt, which is the only place
 * units_, length_ and byteSize_ change together. Narrow keeps a separate 8-bit copy in narrow_ and
 * fills it through the static NarrowInto.
 */
#include "text/WideString.h"

#include <cstring>
#include <new>

namespace {

// A unit ends the text only when both of its bytes are zero, so a unit such as bytes 00 01 still
// counts as text.
bool IsTerminator(const uint8_t* unit) { return unit[0] == 0 && unit[1] == 0; }

} // namespace

int16_t WideString::UnitLength(const uint8_t* units, int16_t maxUnits) {
    if (units == nullptr) return -1;
    int16_t count = 0;
    while (count < maxUnits && !IsTerminator(units + 2 * count)) ++count;
    return count;
}

void WideString::Widen(const char* text, int16_t count, uint8_t* buffer, int16_t& size) {
    // For example, count 2 needs 6 bytes: two units and the terminator.
    const int needed = (count + 1) * 2;
    if (text == nullptr || buffer == nullptr || count < 0 || size < needed) {
        size = -1;
        return;
    }
    // The whole given size is cleared, not only the needed bytes, so a larger buffer ends in
    // zeros.
    std::memset(buffer, 0, static_cast<size_t>(size));
    size = static_cast<int16_t>(needed);
    // A text shorter than count leaves the remaining units zero.
    for (int16_t i = 0; i < count && text[i] != '\0'; ++i) buffer[2 * i] = static_cast<uint8_t>(text[i]);
}

void WideString::NarrowInto(const uint8_t* units, int16_t byteSize, char* buffer, int16_t& size) {
    if (units == nullptr || buffer == nullptr) {
        size = -1;
        return;
    }
    if (byteSize == 0) {
        size = 0;
        return;
    }
    // byteSize 6 gives n = 2. An odd byteSize such as 5 gives n = 1, and byteSize 1 or a negative
    // one gives a negative n, which is rejected.
    const int n = byteSize / 2 - 1;
    // A buffer of exactly n bytes receives the n bytes without a terminator.
    if (n < 0 || size < n) {
        size = -1;
        return;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<char>(units[2 * i]);
    size = static_cast<int16_t>(n);
}

WideString::WideString() = default;

WideString::WideString(const uint8_t* units, int16_t maxUnits) {
    if (units != nullptr) SetFromUnits(units, maxUnits);
}

WideString::WideString(const char* text) {
    if (text != nullptr) SetFromText(text);
}

WideString::WideString(const WideString& other) {
    if (other.units_ != nullptr) SetFromUnits(other.units_, other.length_);
}

WideString::~WideString() {
    delete[] units_;
    delete[] narrow_;
}

const char* WideString::Narrow() {
    if (units_ == nullptr) return nullptr;
    // This releases the previous copy, so a pointer returned by an earlier call is no longer
    // valid.
    delete[] narrow_;
    narrowLength_ = length_;
    // One byte more than the units, so the zeroed buffer stays terminated after NarrowInto writes
    // length_ bytes.
    narrowSize_ = static_cast<int16_t>(length_ + 1);
    narrow_ = new (std::nothrow) char[static_cast<size_t>(narrowSize_)]();
    if (narrow_ == nullptr) {
        narrowLength_ = -1;
        narrowSize_ = -1;
        return nullptr;
    }
    int16_t size = narrowSize_;
    NarrowInto(units_, byteSize_, narrow_, size);
    return narrow_;
}

void WideString::AssignUnits(const uint8_t* units, int16_t maxUnits) {
    if (units != nullptr) SetFromUnits(units, maxUnits);
}

void WideString::AssignText(const char* text) {
    if (text != nullptr) SetFromText(text);
}

void WideString::Assign(const WideString& other) {
    // Assigning from itself, or from an unset WideString, leaves this one unchanged.
    if (&other == this || other.units_ == nullptr) return;
    AssignUnits(other.units_, other.length_);
}

bool WideString::Equals(const WideString& other) const {
    // Two unset WideStrings both have byteSize_ -1 and null units, so they compare equal. A set
    // and an unset one differ here already.
    if (byteSize_ != other.byteSize_) return false;
    if (units_ == nullptr || other.units_ == nullptr) return units_ == other.units_;
    // The comparison covers the terminator unit too.
    return std::memcmp(units_, other.units_, static_cast<size_t>(byteSize_)) == 0;
}

bool WideString::NotEquals(const WideString& other) const { return !Equals(other); }

// The new buffer is filled before the old one is released, so a text taken
// from this WideString's own units stays readable; when no memory can be
// had, the WideString stays as it was.
void WideString::SetFromUnits(const uint8_t* units, int16_t maxUnits) {
    // Here maxUnits is never null-checked; each caller checks units for null before getting this
    // far.
    const int16_t length = UnitLength(units, maxUnits > kMaxUnits ? kMaxUnits : maxUnits);
    const int16_t byteSize = static_cast<int16_t>((length + 1) * 2);
    uint8_t* fresh = new (std::nothrow) uint8_t[static_cast<size_t>(byteSize)]();
    if (fresh == nullptr) return;
    // The terminator is not copied because the zero-initialised buffer already ends in it.
    std::memcpy(fresh, units, static_cast<size_t>(byteSize - 2));
    Adopt(fresh, length);
}

void WideString::SetFromText(const char* text) {
    const size_t textLength = std::strlen(text);
    // Longer texts are cut to kMaxUnits bytes so that byteSize stays within 16 bits.
    const int16_t length = textLength > static_cast<size_t>(kMaxUnits) ? kMaxUnits : static_cast<int16_t>(textLength);
    int16_t byteSize = static_cast<int16_t>((length + 1) * 2);
    uint8_t* fresh = new (std::nothrow) uint8_t[static_cast<size_t>(byteSize)]();
    if (fresh == nullptr) return;
    // byteSize is exactly the needed size, so Widen always succeeds here. For "AB" it writes the
    // bytes 41 00 42 00 00 00.
    Widen(text, length, fresh, byteSize);
    Adopt(fresh, length);
}

void WideString::Adopt(uint8_t* units, int16_t length) {
    delete[] units_;
    units_ = units;
    length_ = length;
    byteSize_ = static_cast<int16_t>((length + 1) * 2);
}
