#pragma once
// The program's byte string: an owned zero-terminated text plus a 16-bit
// signed declared length that may be larger than the text (the sized
// constructor and Format give such Strings). Positions are 1-based, 0 means
// not found. Case-insensitive operations fold the ASCII letters only.
//
// Invariants kept by every operation: a String without a buffer has
// declared length 0 and the empty text; a buffer holds at least declared
// length + 1 bytes and its byte at the declared length is zero, so the text
// never runs past the declared length. Bytes behind the terminator are
// cleared to zero (only a write through CharAt can set them), which keeps
// Find, ToUpper and ToLower, that walk the declared length, predictable.
// When memory for a buffer cannot be had the String becomes empty
// (declared length 0, no buffer); no operation throws.
#include <cstdint>
#include <iosfwd>

class OutStream;

class String {
public:
    // The scratch count used throughout the program.
    static constexpr int16_t kScratch = 512;
    // The largest declared length; longer results are cut to it.
    static constexpr int16_t kMaxLength = INT16_MAX;

    // Empty text, declared length 0, no buffer.
    String();
    // Sized: declared length count, empty text in a buffer of count + 1
    // bytes; 0 (or a negative count) gives no buffer. Takes int so that a
    // plain constant such as 512 picks this constructor.
    explicit String(int count);
    // One character: declared length 1.
    explicit String(char c);
    // A byte value would otherwise pick the sized constructor.
    explicit String(unsigned char) = delete;
    // Copy of a zero-terminated text; null or empty gives declared length 0.
    String(const char* text);
    // The first count bytes of text (fewer when its terminator comes first,
    // the rest zero-filled); a buffer is always made, also for count 0.
    String(const char* text, int16_t count);
    // Digits of a number in radix 2..36 ('0'..'9', 'A'..'Z'); another radix
    // gives the empty text. A minus sign only in radix 10 for the signed
    // forms; in any other radix the value is read as unsigned of its width.
    String(int16_t value, int radix);
    String(int32_t value, int radix);
    String(uint32_t value, int radix);
    String(const String& other);
    String& operator=(const String& other);
    ~String();

    // Access.
    int16_t Length() const;
    const char* Text() const;
    int16_t TextLength() const;
    // The byte at 1-based pos, writable. For pos outside 1..Length the result
    // is a shared scratch byte, reset to zero on every such call, so no
    // write can reach memory outside the buffer.
    char& CharAt(int16_t pos);
    bool IsEmpty() const;

    // Changing this String.
    String& Assign(const String& other);
    // Cuts count bytes at 1-based pos; nothing for pos 0 or pos beyond the
    // declared length, or a count of 0 or less.
    String& Delete(int16_t pos, int16_t count);
    // New declared length n (at most the first n bytes of the text are
    // kept); 0 releases the buffer; a negative n changes nothing.
    void Resize(int16_t n);
    String Append(const String& other);

    // New Strings.
    String Concat(const String& other) const;
    // Declared length count, text from 1-based start. A start outside the
    // text gives the empty text; a count of 0 or less the empty String.
    String SubString(int16_t start, int16_t count) const;
    String TrimLeft() const;
    String TrimRight() const;
    String Trim() const;
    String ToUpper() const;
    String ToLower() const;
    // A sized String of 512 holding the formatted text; the text is cut at
    // 512 bytes whatever the arguments.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Searching and splitting.
    int16_t Find(const String& pattern) const;
    int16_t FindIgnoreCase(const String& pattern) const;
    int16_t FindLast(const String& pattern) const;
    // Cuts this String to what follows the pattern (ASCII case ignored)
    // and gives a copy of it; the fallback when the pattern does not occur.
    String After(const String& pattern, const String& fallback = String());
    String Before(const String& pattern, const String& fallback = String()) const;
    String BeforeLast(const String& pattern, const String& fallback = String()) const;
    String AfterChar(char c, const String& fallback = String()) const;
    String AfterLastChar(char c, const String& fallback = String()) const;
    String FirstToken(char c, const String& fallback = String()) const;
    String Between(char open, char close) const;
    String Quoted() const;
    String Bracketed() const;

    // Comparison.
    bool Equals(const String& other) const;
    bool NotEquals(const String& other) const;
    bool EqualsIgnoreCase(const String& other) const;
    bool Less(const String& other) const;
    bool Greater(const String& other) const;
    bool LessOrEqual(const String& other) const;
    bool GreaterOrEqual(const String& other) const;
    bool operator==(const String& other) const { return Equals(other); }
    bool operator!=(const String& other) const { return NotEquals(other); }

    // Input and output.
    OutStream& Print(OutStream& stream) const;
    // Reads at most Length - 1 bytes up to (not including) a line feed into
    // the existing buffer; the declared length does not change.
    std::istream& GetLine(std::istream& stream);
    // Writes the text to the screen in the attribute's colours (text colour
    // in the low nibble, background in the high nibble); nothing without a
    // buffer or without an installed screen.
    void PutColored(uint8_t attribute) const;

    // Number texts. The 8-bit forms use the low 8 bits of the value, the
    // 16-bit forms the low 16 bits.
    static String Dec8(uint32_t value);
    static String Dec16(uint32_t value);
    static String Dec32(uint32_t value);
    static String DecSigned16(int16_t value);
    static String Hex8(uint32_t value);
    static String Hex16(uint32_t value);
    static String Hex32(uint32_t value);
    // At least digits hexadecimal digits (digits is held to 1..8).
    static String HexMin(uint32_t value, int16_t digits);
    static String Oct8(uint32_t value);
    static String Oct16(uint32_t value);
    static String Oct32(uint32_t value);
    static String Bin8(uint32_t value);
    static String Bin16(uint32_t value);
    static String Bin32(uint32_t value);
    static String Hex0x8(uint32_t value);
    static String Hex0x16(uint32_t value);
    static String Hex0x32(uint32_t value);
    static String HexDec8(uint32_t value);
    static String HexDec16(uint32_t value);
    static String HexDec32(uint32_t value);

    // Number readers.
    uint32_t ToULong() const;
    uint32_t ToULongOr(uint32_t fallback) const;
    // The signed fallback is widened with its sign (-1 gives FFFFFFFFh).
    uint32_t ToULongOr(int16_t fallback) const;
    // Plain integer constants (ToULongOr(0), ToULongOr(-1)) land here:
    // widened with the sign like the 16-bit form.
    uint32_t ToULongOr(int32_t fallback) const;
    double ToDouble() const;
    double ToDoubleOr(float fallback) const;
    String NormalizeHex() const;

private:
    // Makes a zeroed buffer of length + 1 bytes; on exhaustion the String
    // becomes empty. Releases any buffer held before.
    bool Allocate(int16_t length);
    void Release();

    char* text_ = nullptr;
    int16_t length_ = 0;
};
