/*
 * Lists an NVRAM folder's variables: ListFolder reads each variable file up to ReadLimit bytes,
 * files it cannot take are named on standard error, and each listed variable gets a header line
 * with its name, GUID, attributes and full size. The flash request variable is decoded by
 * DescribeFlashRequest; every other variable, and a flash request too big to have been read whole,
 * is shown as a hex dump.
 */
#include "NvramCommand.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/ShownText.h"
#include "host/Ucs2Text.h"
#include "programs/CommandError.h"
#include "request/FlashRequestText.h"
#include "sim/firmware/NvramStore.h"

namespace tolvexpc {

namespace {

const char* const FlashRequestName = "NoxELUtility";
const char* const FlashRequestGuid = "bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
constexpr size_t DumpLimit = 64;
// The most read of a variable's file: a flash request is a 9-byte header
// and a DOS path; other variables show their first DumpLimit bytes.
constexpr size_t ReadLimit = 4096;

// Prints at most DumpLimit bytes, 16 to a line: 20 bytes give a line of 16 and a line of 4, and a
// 100-byte file adds a line of "...", since size is the file's size, not the count of bytes read.
std::string HexDump(const std::vector<uint8_t>& data, uint64_t size) {
    std::string text;
    for (size_t i = 0; i < data.size() && i < DumpLimit; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", data[i]);
        text += (i % 16 == 0 ? "  " : " ") + std::string(byte);
        if (i % 16 == 15) text += '\n';
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (size > DumpLimit) text += "  ...\n";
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
    if (!std::filesystem::is_directory(folder_)) throw programs::CommandError("no NVRAM folder " + folder_);
    std::vector<sim::NvramStore::Listed> listed;
    std::vector<std::string> skipped;
    if (auto error = sim::NvramStore::ListFolder(folder_, ReadLimit, listed, skipped))
        throw programs::CommandError(*error);
    for (const std::string& file : skipped) std::cerr << host::MessageLine("tolvex-pc", "NVRAM file skipped: " + file);
    for (const sim::NvramStore::Listed& each : listed) {
        const sim::NvramVariable& variable = each.variable;
        std::string name = host::Utf8FromUcs2(variable.name);
        // --name matches the name exactly, after its UCS-2 to UTF-8 conversion.
        if (!name_.empty() && name != name_) continue;
        std::string guid = host::GuidText(variable.guid);
        char fields[64];
        std::snprintf(fields, sizeof fields, "  attributes 0x%08X  %llu bytes\n", variable.attributes,
                      static_cast<unsigned long long>(each.size));
        std::cout << host::EscapedText(name) << "-" << guid << fields;
        // Both name and GUID must match, compared as texts.
        bool flashRequest = name == FlashRequestName && guid == FlashRequestGuid && each.size <= ReadLimit;
        std::cout << (flashRequest ? request::DescribeFlashRequest(variable.data) : HexDump(variable.data, each.size));
    }
    return 0;
}

} // namespace tolvexpc
