// Board files and NVRAM folders as the host program loads them. The first
// input byte picks which. A board text gives a board or one error line
// naming the file, and never lets an exception escape; a board that was
// read builds a simulated PC. An NVRAM folder (files laid out from the
// input: a name and the content, a few times) loads into a store that
// holds exactly the folder's variable files and stays within its capacity,
// or gives one error line and leaves the store as it was.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "sim/Pc.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/NvramStore.h"
#include "support/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

void CheckErrorLine(const std::string& error, const std::string& origin) {
    FUZZ_CHECK(!error.empty(), "a refusal without a message");
    FUZZ_CHECK(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
               "an error of more than one line: " + error);
    FUZZ_CHECK(error.compare(0, origin.size(), origin) == 0, "the error names the file: " + error);
}

void BoardText(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    std::optional<sim::Board> board;
    try {
        board = sim::ParseBoardText(text, "fuzz.toml", FuzzFolder(), error);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("an exception escaped: ") + e.what());
    }
    if (!board) {
        CheckErrorLine(error, "fuzz.toml");
        return;
    }
    FUZZ_CHECK(board->ramBytes > 0, "a board with RAM");
    std::ostringstream out;
    std::istringstream in;
    sim::PcOptions options;
    options.console.out = &out;
    options.console.in = &in;
    options.console.outIsTerminal = false;
    options.console.inIsTerminal = false;
    sim::Pc pc(*board, std::move(options));
}

void NvramFolder(FuzzInput& in) {
    const fs::path folder = FuzzFolder() / "nvram";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    std::vector<std::string> written;
    for (int i = 0; i < 6 && in.Left() > 0; ++i) {
        const std::vector<uint8_t> nameBytes = in.Piece();
        std::string name(nameBytes.begin(), nameBytes.end());
        name = std::string(name.c_str());
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
        const std::vector<uint8_t> content = in.Bytes(in.Word() % 600);
        WriteFuzzFile(folder / name, content.data(), content.size());
        written.push_back(name);
    }
    const uint32_t capacity = 0x400;
    sim::NvramStore store(capacity);
    std::vector<uint8_t> before{1, 2, 3};
    store.Set(u"Before", sim::Guid{}, 7, before);
    std::optional<std::string> error;
    try {
        error = store.LoadFolder(folder);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("an exception escaped: ") + e.what());
    }
    if (error) {
        CheckErrorLine(*error, folder.string());
        FUZZ_CHECK(store.Variables().size() == 1 && store.Find(u"Before", sim::Guid{}) != nullptr,
                   "a refused folder leaves the store");
        return;
    }
    FUZZ_CHECK(store.Used() <= store.Capacity(), "a loaded store within its capacity (" + std::to_string(store.Used()) + ")");
    for (const sim::NvramVariable& v : store.Variables()) {
        const fs::path file = folder / sim::NvramStore::FileName(v.name, v.guid);
        FUZZ_CHECK(fs::exists(file), "a variable loaded from a file that is not there: " + file.string());
        const std::vector<uint8_t> bytes = ReadFuzzFile(file);
        FUZZ_CHECK(bytes.size() == v.data.size() + 4, "the data is the file after its attributes");
        FUZZ_CHECK(std::equal(v.data.begin(), v.data.end(), bytes.begin() + 4), "the data is the file's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    if (in.Byte() & 1) {
        NvramFolder(in);
    } else {
        BoardText(in.Rest());
    }
    return 0;
}
