#include "NvramCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "CommandError.h"
#include "request/FlashRequestText.h"
#include "sim/firmware/NvramStore.h"
#include "sim/firmware/Ucs2Text.h"

namespace tolvexpc {

namespace {

const char* const FlashRequestName = "NoxELUtility";
const char* const FlashRequestGuid = "bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
constexpr size_t DumpLimit = 64;

std::string HexDump(const std::vector<uint8_t>& data) {
    std::string text;
    for (size_t i = 0; i < data.size() && i < DumpLimit; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", data[i]);
        text += (i % 16 == 0 ? "  " : " ") + std::string(byte);
        if (i % 16 == 15) text += '\n';
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (data.size() > DumpLimit) text += "  ...\n";
    return text;
}

} // namespace

CLI::App* NvramCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("nvram", "List the variables of an NVRAM folder and decode \"NoxELUtility\"");
    sub->add_option("folder", folder_, "NVRAM folder (one Name-guid file per variable)")->required();
    sub->add_option("--name", name_, "show only the variables of this name");
    return sub;
}

int NvramCommand::Execute() {
    if (!std::filesystem::is_directory(folder_)) throw CommandError("no NVRAM folder " + folder_);
    sim::NvramStore store(UINT32_MAX);
    std::vector<std::string> skipped;
    if (auto error = store.LoadFolder(folder_, skipped)) throw CommandError(*error);
    for (const std::string& file : skipped) std::cerr << "tolvex-pc: NVRAM file skipped: " << file << '\n';
    for (const sim::NvramVariable& variable : store.Variables()) {
        std::string name = sim::Utf8FromUcs2(variable.name);
        if (!name_.empty() && name != name_) continue;
        std::string guid = sim::GuidText(variable.guid);
        char line[160];
        std::snprintf(line, sizeof line, "%s-%s  attributes 0x%08X  %zu bytes\n", name.c_str(), guid.c_str(),
                      variable.attributes, variable.data.size());
        std::cout << line;
        bool flashRequest = name == FlashRequestName && guid == FlashRequestGuid;
        std::cout << (flashRequest ? request::DescribeFlashRequest(variable.data) : HexDump(variable.data));
    }
    return 0;
}

} // namespace tolvexpc
