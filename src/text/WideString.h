#pragma once
// A text of UCS-2 units, as firmware variables keep names. A unit is two
// bytes, low byte first, and a UCS-2 text ends with the unit 0000h. UCS-2
// texts are handled as byte pointers so that they can sit at any offset of
// variable data. An 8-bit byte widens to a unit with high byte 0; a unit
// narrows to its low byte.
//
// A WideString is unset (default constructor) or set. A set one owns a
// buffer of ByteSize bytes: Length units and the terminator.
#include <cstdint>

class WideString {
public:
    // The most units a WideString holds, so that its byte size fits 16 bits.
    static constexpr int16_t kMaxUnits = (INT16_MAX - 1) / 2 - 1;

    // Units before the first 0000h unit, looking at no more than maxUnits
    // units (the count stops there when no terminator comes first, and a
    // bound of 0 or less gives 0); -1 for a null pointer. Pass the room, in
    // units, of the buffer the text lies in; the default suits texts known
    // to be terminated.
    static int16_t UnitLength(const uint8_t* units, int16_t maxUnits = kMaxUnits);
    // Writes count bytes of text as units into buffer of size bytes. A
    // missing text or buffer, a negative count or a size below
    // (count + 1) * 2 sets size to -1 and writes nothing. Otherwise the
    // buffer is zeroed, size becomes (count + 1) * 2 and the units are
    // written; reading the text stops at its terminator.
    static void Widen(const char* text, int16_t count, uint8_t* buffer, int16_t& size);
    // Writes the low bytes of the units of a UCS-2 text of byteSize bytes
    // (terminator included) into buffer of size bytes. A missing text or
    // buffer, or a byteSize that is negative or 1, sets size to -1; byteSize
    // 0 sets size to 0 and writes nothing. Otherwise n = byteSize / 2 - 1;
    // a size below n sets size to -1 and writes nothing; else the buffer is
    // zeroed, the n bytes written and size becomes n. The buffer needs n + 1
    // bytes for the copy to be terminated.
    static void NarrowInto(const uint8_t* units, int16_t byteSize, char* buffer, int16_t& size);

    WideString();
    // Set from a UCS-2 text of at most maxUnits units; null leaves it unset.
    explicit WideString(const uint8_t* units, int16_t maxUnits = kMaxUnits);
    // Set from an 8-bit text (at most kMaxUnits bytes of it); null leaves
    // it unset.
    explicit WideString(const char* text);
    WideString(const WideString& other);
    // Copy assignment is the named Assign, which keeps this WideString as it
    // is when the other is unset.
    WideString& operator=(const WideString& other) = delete;
    ~WideString();

    int16_t Length() const { return length_; }
    int16_t ByteSize() const { return byteSize_; }
    const uint8_t* Units() const { return units_; }
    // A zero-terminated 8-bit copy of the units, owned by this WideString
    // and remade on every call (the previous copy is released); null while
    // unset.
    const char* Narrow();
    void AssignUnits(const uint8_t* units, int16_t maxUnits = kMaxUnits);
    void AssignText(const char* text);
    void Assign(const WideString& other);
    bool Equals(const WideString& other) const;
    bool NotEquals(const WideString& other) const;

private:
    void SetFromUnits(const uint8_t* units, int16_t maxUnits);
    void SetFromText(const char* text);
    // Takes a filled buffer of (length + 1) * 2 bytes in place of the old.
    void Adopt(uint8_t* units, int16_t length);

    uint8_t* units_ = nullptr;
    int16_t byteSize_ = -1;
    int16_t length_ = -1;
    char* narrow_ = nullptr;
    int16_t narrowSize_ = -1;
    int16_t narrowLength_ = -1;
};
