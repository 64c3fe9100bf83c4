/*
 * Implements the fixture. SetUp makes a demo-board image with tolvex-pc, packs the built tool with
 * it as C:\TOOLS\TOLVEX.EXE, and keeps the packed bytes in package. Run starts that program under
 * tolvex-pc with folder c as drive C, folder nv as NVRAM, and report.json and trace.txt as
 * outputs, which Report and Trace read back. FlashRequestData reads the variable a run left in nv,
 * and FlashRequest builds the bytes it is expected to equal, so these readers only make sense
 * after a Run.
 */
#include "e2e/ToolRunFixture.h"

namespace e2e {

const char* const Banner = "Tolvex v1.0.24\n\r";
const char* const Finding = "Finding model name...\n";
const char* const Copying = "Copying file... please wait.\n";
const char* const Success = "Set Varible Successfully !!\n\r";
const char* const PausePrompt = "Press any key to continue . . .\r\n";

namespace {
const char* const FlashRequestFile = "nv/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
}

void ToolRunTest::SetUp() {
    MakeImage("update.rom", "DEMO-B450M", "1.10");
    // The name lies inside folder c, which Run maps as drive C, so the package is
    // C:\TOOLS\TOLVEX.EXE to the program.
    Pack("update.rom", "c/TOOLS/TOLVEX.EXE");
    package = ws.Read("c/TOOLS/TOLVEX.EXE");
}

void ToolRunTest::MakeImage(const std::string& name, const std::string& model, const std::string& version,
                            const std::string& size) {
    ProcessResult made =
        ws.TolvexPc({"make-image", "--model", model, "--version", version, "--size", size, "-o", name});
    ASSERT_EQ(made.status, 0) << made.err;
}

void ToolRunTest::Pack(const std::string& image, const std::string& name) {
    // Called only for its side effect of creating the c/TOOLS folder, so the pack step can write
    // its output there.
    ws.Path(name);
    ProcessResult packed = ws.TolvexPc({"pack", "--program", TolvexProgramPath(), "--image", image, "-o", name});
    ASSERT_EQ(packed.status, 0) << packed.err;
}

ProcessResult ToolRunTest::Run(const RunOptions& options) {
    // Makes sure folder c/TOOLS exists before folder c is mapped as drive C.
    ws.Path("c/TOOLS/");
    std::vector<std::string> args{"run",      "--drive",     "C=c",     "--nvram",  "nv",
                                  "--report", "report.json", "--trace", "trace.txt"};
    for (const std::string& drive : options.drives) {
        args.push_back("--drive");
        args.push_back(drive);
    }
    if (!options.board.empty()) {
        args.push_back("--board");
        args.push_back(options.board);
    }
    // Everything after -- goes to the program, so the tool's switches are not read as tolvex-pc
    // options.
    args.push_back("--");
    args.push_back(options.program);
    args.insert(args.end(), options.switches.begin(), options.switches.end());
    // The default input of a single newline answers the pause prompt.
    return ws.TolvexPc(args, options.input);
}

nlohmann::json ToolRunTest::Report() const {
    Bytes text = ws.Read("report.json");
    return nlohmann::json::parse(text.begin(), text.end());
}

bool ToolRunTest::HasFlashRequest() const { return ws.Exists(FlashRequestFile); }

// The file is a 4-byte little-endian attribute word followed by the data. A file shorter than that
// fails the test and yields empty bytes instead of reaching Le32, which would throw.
Bytes ToolRunTest::FlashRequestData() const {
    Bytes file = ws.Read(FlashRequestFile);
    EXPECT_GE(file.size(), 4u);
    if (file.size() < 4) return {};
    EXPECT_EQ(Le32(file, 0), 7u) << "attributes";
    return Bytes(file.begin() + 4, file.end());
}

std::string ToolRunTest::Trace() const {
    Bytes text = ws.Read("trace.txt");
    return std::string(text.begin(), text.end());
}

// For example, a built program of 40000 bytes gives 40025.
uint32_t OwnImageOffset() { return static_cast<uint32_t>(std::filesystem::file_size(TolvexProgramPath()) + 25); }

Bytes FlashRequest(uint16_t flags, uint32_t imageOffset, const std::string& path) {
    // The header is 9 bytes plus two per path character, so \TOOLS\DOSROM with 13 characters gives
    // 35; the byte keeps only the low 8 bits. The order is 2, flags low then high, the length, the
    // offset in 4 little-endian bytes, 0, and then each character followed by a zero byte.
    size_t length = 9 + 2 * path.size();
    Bytes data{2,
               static_cast<uint8_t>(flags),
               static_cast<uint8_t>(flags >> 8),
               static_cast<uint8_t>(length),
               static_cast<uint8_t>(imageOffset),
               static_cast<uint8_t>(imageOffset >> 8),
               static_cast<uint8_t>(imageOffset >> 16),
               static_cast<uint8_t>(imageOffset >> 24),
               0};
    for (char c : path) {
        data.push_back(static_cast<uint8_t>(c));
        data.push_back(0);
    }
    return data;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

} // namespace e2e
