#include "host/dos/DosServices.h"

#include <cctype>
#include <filesystem>

#include "host/RunEnd.h"
#include "host/dos/HostFile.h"

namespace host {

DosServices::DosServices(const DosConfig& config, const HostConsole& console)
    : paths_(config), programPath_(config.programPath), console_(console) {}

void DosServices::CloseAll() {
    while (!open_->empty()) delete *open_->begin();
}

platform::File* DosServices::Open(const char* path, const char* mode) {
    OpenMode parsed;
    if (path == nullptr || !parsed.Parse(mode)) return nullptr;
    std::optional<std::string> host = paths_.Resolve(path);
    if (!host) return nullptr;
    std::error_code error;
    if (std::filesystem::is_directory(*host, error)) return nullptr;
    std::string hostMode(1, parsed.kind);
    if (parsed.update) hostMode += '+';
    hostMode += 'b';
    std::FILE* file = std::fopen(host->c_str(), hostMode.c_str());
    if (file == nullptr) return nullptr;
    std::weak_ptr<std::set<HostFile*>> registry = open_;
    auto* opened = new HostFile(file, parsed.text, [registry](HostFile* closed) {
        if (auto files = registry.lock()) files->erase(closed);
    });
    open_->insert(opened);
    return opened;
}

void DosServices::WriteStdout(const char* text, size_t count) {
    console_.out->write(text, static_cast<std::streamsize>(count));
    console_.out->flush();
}

uint16_t DosServices::StdoutDeviceInfo() {
    if (console_.outIsTerminal) return 0x80D3;
    return static_cast<uint16_t>((paths_.CurrentDrive() - 'A') & 0x3F);
}

int DosServices::RunCommand(const char* command) {
    std::string name;
    for (const char* c = command == nullptr ? "" : command; *c != '\0'; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    if (name != "pause") {
        static const char kUnknown[] = "Bad command or file name\r\n";
        WriteStdout(kUnknown, sizeof kUnknown - 1);
        return 1;
    }
    ++pauses_;
    static const char kPrompt[] = "Press any key to continue . . .";
    WriteStdout(kPrompt, sizeof kPrompt - 1);
    // A key read from a terminal was echoed with its line end already.
    if (!WaitForKey() || !console_.inIsTerminal) WriteStdout("\r\n", 2);
    return 0;
}

bool DosServices::WaitForKey() {
    std::string line;
    std::getline(*console_.in, line);
    return true;
}

void DosServices::Exit(int status) { throw RunEnd{EndKind::Exit, status, ""}; }

} // namespace host
