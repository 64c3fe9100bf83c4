// Board files and NVRAM folders as the host program loads them. The first
// input byte picks which. A board text gives a board or one error line
// naming the file, and never lets an exception escape; a board that was
// read builds a simulated PC. An NVRAM folder (files laid out from the
// input: a name and the content, a few times) loads into a store that holds
// only what the folder's variable files hold and stays within its capacity;
// files that hold no variable, or would take the store past its capacity,
// are skipped, each with one line saying why.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "sim/SimPc.h"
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
    sim::SimPcOptions options;
    options.console.out = &out;
    options.console.in = &in;
    options.console.outIsTerminal = false;
    options.console.inIsTerminal = false;
    sim::SimPc pc(*board, std::move(options));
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
    std::vector<std::string> skipped;
    std::optional<std::string> error;
    try {
        error = store.LoadFolder(folder, skipped);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("an exception escaped: ") + e.what());
    }
    FUZZ_CHECK(!error, "a folder that can be listed is loaded: " + error.value_or(""));
    for (const std::string& why : skipped) CheckErrorLine(why, folder.string());
    FUZZ_CHECK(store.Used() <= store.Capacity(),
               "a loaded store within its capacity (" + std::to_string(store.Used()) + ")");
    // Each variable comes from a file of the folder named after it (the
    // GUID in any letter case) that holds its attributes and data.
    for (const sim::NvramVariable& v : store.Variables()) {
        const std::string own = sim::NvramStore::FileName(v.name, v.guid);
        bool found = false;
        for (const std::string& name : written) {
            if (name.size() != own.size() || name.compare(0, own.size() - 36, own, 0, own.size() - 36) != 0) continue;
            bool sameGuid = true;
            for (size_t i = own.size() - 36; i < own.size(); ++i) {
                sameGuid = sameGuid && std::tolower(static_cast<unsigned char>(name[i])) == own[i];
            }
            if (!sameGuid) continue;
            const std::vector<uint8_t> bytes = ReadFuzzFile(folder / name);
            found =
                found ||
                (bytes.size() == v.data.size() + 4 && std::equal(v.data.begin(), v.data.end(), bytes.begin() + 4) &&
                 (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24) == v.attributes);
        }
        FUZZ_CHECK(found, "a variable that no file of the folder holds: " + own);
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
