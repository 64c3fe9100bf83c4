// Text description files and the text file reader over arbitrary bytes.
// The input is a needle (one byte of length, then its bytes) and the file.
// BuildFromText either finds no signature line and leaves the block alone,
// or fills a block with the signature and zero-padded texts; EvaluateField
// agrees with the field rule on every line; the line reads agree with a
// model of the file's lines (pieces of at most 499 characters); the byte
// searches give an offset where the pattern lies, never one after a place
// where it lies in the file.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/FirmwareInfo.h"
#include "firmware/FirmwareInfoBlock.h"
#include "firmware/TextFile.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "support/DosRig.h"
#include "support/FuzzSupport.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The lines as the reader gives them: up to a line feed (consumed) or the
// end of the file, at most 499 characters each; the end of the file ends
// the last line, which may be empty. Text up to its first zero byte.
std::vector<std::string> LinesOf(const std::string& content) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        std::string line;
        bool atEnd = false;
        while (line.size() < 499) {
            if (pos >= content.size()) {
                atEnd = true;
                break;
            }
            const char c = content[pos++];
            if (c == '\n') break;
            line += c;
        }
        lines.push_back(std::string(line.c_str()));
        if (atEnd) break;
    }
    return lines;
}

// Text mode drops a carriage return before a line feed.
std::string TextMode(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += static_cast<char>(bytes[i]);
    }
    return out;
}

uint32_t Number(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '-') return 0;
    errno = 0;
    const unsigned long value = std::strtoul(p, nullptr, 0);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// The field rule: the first of '-', '+', '*', '/' in the text splits it
// into two trimmed numbers (the first token after leading operators, and
// what follows the operator's first occurrence).
uint16_t FieldRule(const std::string& text) {
    for (char op : {'-', '+', '*', '/'}) {
        const size_t at = text.find(op);
        if (at == std::string::npos) continue;
        size_t start = 0;
        while (start < text.size() && text[start] == op) ++start;
        const size_t end = text.find(op, start);
        const std::string first =
            start < text.size() ? text.substr(start, end == std::string::npos ? std::string::npos : end - start) : "";
        const uint32_t a = Number(Trimmed(first));
        const uint32_t b = Number(Trimmed(text.substr(at + 1)));
        uint32_t result = 0;
        switch (op) {
        case '-': result = a - b; break;
        case '+': result = a + b; break;
        case '*': result = a * b; break;
        default: result = b != 0 ? a / b : 0; break;
        }
        return static_cast<uint16_t>(result);
    }
    return static_cast<uint16_t>(Number(text));
}

void CheckPadded(const char* field, size_t room, const char* what) {
    const size_t n = strnlen(field, room);
    for (size_t i = n; i < room; ++i) FUZZ_CHECK(field[i] == '\0', what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DosRig rig;
    FuzzInput in(data, size);
    std::vector<uint8_t> needleBytes = in.Piece();
    const std::string needle(std::string(needleBytes.begin(), needleBytes.end()).c_str());
    const std::vector<uint8_t> bytes = in.Rest();
    const std::filesystem::path host = FuzzFolder() / "DESC.TXT";
    WriteFuzzFile(host, bytes.data(), bytes.size());
    const std::string text = TextMode(bytes);
    const std::vector<std::string> lines = LinesOf(text);

    // The description.
    FirmwareInfoBlock block;
    std::memset(block.ModelName, 'U', sizeof block.ModelName);
    const bool built = FirmwareInfo::BuildFromText(block, "C:\\DESC.TXT");
    bool hasSignature = false;
    for (const std::string& line : lines) hasSignature = hasSignature || line.find("$CN1368$") != std::string::npos;
    FUZZ_CHECK(built == hasSignature, "a description is built exactly when a line holds the signature");
    if (built) {
        FUZZ_CHECK(std::memcmp(block.Signature, "$CN1368$", 8) == 0, "signature");
        FUZZ_CHECK(block.MinMajor == 0 && block.MinMinor == 0, "no minimum in a description");
        CheckPadded(block.ModelName, sizeof block.ModelName, "ModelName zero after its text");
        CheckPadded(block.Tag, sizeof block.Tag, "Tag zero after its text");
        for (uint8_t r : block.Reserved) FUZZ_CHECK(r == 0, "Reserved zero");
    } else {
        FUZZ_CHECK(block.ModelName[0] == 'U' && block.ModelName[31] == 'U', "a refused description leaves the block");
    }
    // The file is left as it was.
    FUZZ_CHECK(ReadFuzzFile(host) == bytes, "reading changed the file");

    // The field rule on the first lines.
    for (size_t i = 0; i < lines.size() && i < 16; ++i) {
        if (lines[i].size() > 511) continue;
        const String line(lines[i].c_str());
        FUZZ_CHECK(FirmwareInfo::EvaluateField(line) == FieldRule(lines[i]), "EvaluateField of \"" + lines[i] + "\"");
    }

    {
        // Lines.
        TextFile file("C:\\DESC.TXT");
        FUZZ_CHECK(file.IsOpen == 1, "opened");
        for (int16_t n = 0; n <= static_cast<int16_t>(std::min<size_t>(lines.size() + 1, 40)); ++n) {
            const String got = file.LineAt(n);
            const std::string expected =
                (n >= 1 && static_cast<size_t>(n) <= lines.size()) ? lines[static_cast<size_t>(n - 1)] : "";
            FUZZ_CHECK(expected == got.Text(), "LineAt " + std::to_string(n));
        }
        std::string last;
        for (const std::string& line : lines) {
            if (!Trimmed(line).empty()) last = Trimmed(line);
        }
        FUZZ_CHECK(last == file.LastLine().Text(), "LastLine");
        for (uint8_t mode = 0; mode <= 1; ++mode) {
            for (uint16_t skip = 0; skip < 3; ++skip) {
                int16_t expected = -1;
                uint16_t left = skip;
                for (size_t i = 0; i < lines.size(); ++i) {
                    const size_t at =
                        needle.empty() ? (lines[i].empty() ? std::string::npos : 0) : lines[i].find(needle);
                    const bool match = mode == 0 ? at == 0 : at != std::string::npos;
                    if (!match) continue;
                    if (left == 0) {
                        expected = static_cast<int16_t>(i + 1);
                        break;
                    }
                    --left;
                }
                FUZZ_CHECK(file.FindLine(String(needle.c_str()), skip, mode) == expected,
                           "FindLine mode " + std::to_string(mode) + " skip " + std::to_string(skip));
                const String matching = file.GetMatchingLine(String(needle.c_str()), skip, mode);
                FUZZ_CHECK((expected == -1 ? std::string() : lines[static_cast<size_t>(expected - 1)]) ==
                               matching.Text(),
                           "GetMatchingLine");
            }
        }
    }
    {
        // Byte searches over the raw bytes: the file padded with zeros.
        TextFile file("C:\\DESC.TXT", "b");
        std::vector<uint8_t> padded = bytes;
        padded.resize(bytes.size() + 1024, 0);
        const int32_t start = bytes.empty() ? 0 : static_cast<int32_t>(needleBytes.size() % (bytes.size() + 1));
        int32_t position = start;
        const bool found = file.FindBytes(needleBytes.data(), static_cast<uint16_t>(needleBytes.size()), &position);
        const auto first = std::search(bytes.begin() + start, bytes.end(), needleBytes.begin(), needleBytes.end());
        if (found) {
            FUZZ_CHECK(position >= start &&
                           std::equal(needleBytes.begin(), needleBytes.end(), padded.begin() + position),
                       "FindBytes: the pattern lies at the offset given");
            FUZZ_CHECK(first == bytes.end() || position <= first - bytes.begin(), "FindBytes: the first occurrence");
        } else {
            FUZZ_CHECK(position == start, "FindBytes: position kept");
            FUZZ_CHECK(first == bytes.end() || needleBytes.empty(), "FindBytes missed the pattern in the file");
        }
        uint16_t value = 0;
        int32_t hexAt = 0;
        if (file.FindHexWord(value, &hexAt)) {
            FUZZ_CHECK(hexAt >= 0 && static_cast<size_t>(hexAt) + 4 <= bytes.size(), "FindHexWord inside the file");
            std::string digits(padded.begin() + hexAt, padded.begin() + hexAt + 4);
            for (char c : digits) FUZZ_CHECK(TextFile::IsHexDigit(static_cast<uint8_t>(c)), "FindHexWord: four digits");
            FUZZ_CHECK(value == std::strtoul(digits.c_str(), nullptr, 16), "FindHexWord value");
        }
        char out[TextFile::kWindow + 1];
        int32_t textAt = 0;
        for (int run = 0; run < 8 && file.FindText(out, &textAt); ++run) {
            const size_t n = std::strlen(out);
            FUZZ_CHECK(n > 0 && n < static_cast<size_t>(TextFile::kWindow), "FindText: a run below the window");
            FUZZ_CHECK(static_cast<size_t>(textAt) >= n && static_cast<size_t>(textAt) <= bytes.size(),
                       "FindText: inside the file");
            FUZZ_CHECK(std::memcmp(out, padded.data() + textAt - n, n) == 0,
                       "FindText: the run lies before the position");
        }
    }
    return 0;
}
