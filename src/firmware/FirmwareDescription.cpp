// FirmwareInfo's block built from a text description: the line holding the
// signature is followed by one line per field, written the way an
// initializer list writes it.
#include <cstring>

#include "firmware/FirmwareInfo.h"
#include "firmware/TextFile.h"

namespace {

// The lines after the signature line, in order.
enum DescriptionLine : int16_t {
    // Numbering starts at 1, so the version line directly follows the signature line. The checksum
    // line is 13 lines below it.
    kVersionLine = 1,
    kSizeLine,
    kModelNameLine,
    kPhaseCodeLine,
    kMajorVersionLine,
    kMinorVersionLine,
    kRevisonLine,
    kYearLine,
    kMonthLine,
    kDayLine,
    kTagLine,
    kIgnoredLine, // read by nobody
    kCheckSumLine,
};

// The number before the first comma on the line.
uint32_t FirstTokenNumber(const String& line) { return line.FirstToken(',').ToULong(); }

uint16_t FirstTokenField(const String& line) { return FirmwareInfo::EvaluateField(line.FirstToken(',')); }

// The first character between single quotes.
char QuotedCharacter(const String& line) { return line.Between('\'', '\'').Text()[0]; }

// Copies at most room bytes with no terminator added. Bytes of the field past the text keep
// whatever they held.
void CopyText(char* field, uint16_t room, const String& text) {
    int16_t length = text.TextLength();
    std::memcpy(field, text.Text(), length < room ? static_cast<size_t>(length) : room);
}

uint32_t Operand(const String& text) { return text.Trim().ToULong(); }

} // namespace

bool FirmwareInfo::BuildFromText(FirmwareInfoBlock& block, const char* fileName) {
    TextFile file(fileName);
    // The -1 return means no line holds the signature; the function then returns false and leaves
    // block untouched.
    int16_t signatureLine = file.FindLineContaining(String(FirmwareInfoBlock::kSignature));
    if (signatureLine == -1) return false;
    // Field lines beyond the largest line number read as empty.
    auto line = [&](int16_t field) {
        // The check keeps signatureLine + field from overflowing int16_t.
        return signatureLine <= INT16_MAX - field ? file.LineAt(static_cast<int16_t>(signatureLine + field)) : String();
    };

    // The block is built in a local and assigned to block only at the end.
    FirmwareInfoBlock built;
    std::memcpy(built.Signature, FirmwareInfoBlock::kSignature, FirmwareInfoBlock::kSignatureLength);
    built.Version = static_cast<uint8_t>(FirstTokenNumber(line(kVersionLine)));
    built.Size = static_cast<uint8_t>(FirstTokenNumber(line(kSizeLine)));
    CopyText(built.ModelName, FirmwareInfoBlock::kModelNameLength, line(kModelNameLine).Quoted().Trim());
    built.PhaseCode = QuotedCharacter(line(kPhaseCodeLine));
    built.MajorVersion = static_cast<uint8_t>(FirstTokenField(line(kMajorVersionLine)));
    built.MinorVersion = static_cast<uint8_t>(FirstTokenField(line(kMinorVersionLine)));
    built.Revison = QuotedCharacter(line(kRevisonLine));
    built.Year = FirstTokenField(line(kYearLine));
    built.Month = static_cast<uint8_t>(FirstTokenField(line(kMonthLine)));
    built.Day = static_cast<uint8_t>(FirstTokenField(line(kDayLine)));
    CopyText(built.Tag, FirmwareInfoBlock::kTagLength, line(kTagLine).Quoted().Trim());
    // The checksum line is evaluated whole after trimming, not just its first comma-separated
    // token.
    built.CheckSum = static_cast<uint8_t>(EvaluateField(line(kCheckSumLine).Trim()));
    block = built;
    return true;
}

// Every operation is done on 32-bit unsigned values and truncated to 16 bits. For example,
// operands 5 and 7 with '-' give 0xFFFFFFFE, which is returned as 65534.
uint16_t FirmwareInfo::EvaluateField(const String& text) {
    static constexpr char kOperators[] = {'-', '+', '*', '/'};
    for (char op : kOperators) {
        if (text.Find(String(op)) == 0) continue;
        uint32_t a = Operand(text.FirstToken(op));
        uint32_t b = Operand(text.AfterChar(op));
        uint32_t result = 0;
        switch (op) {
        case '-': result = a - b; break;
        case '+': result = a + b; break;
        case '*': result = a * b; break;
        default: result = b != 0 ? a / b : 0; break;
        }
        return static_cast<uint16_t>(result);
    }
    // With no operator, the whole text is read as one number.
    return static_cast<uint16_t>(text.ToULong());
}
