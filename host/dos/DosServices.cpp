#include "host/dos/DosServices.h"

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/CopyProgress.h"
#include "host/Interrupts.h"
#include "host/RunEnd.h"
#include "host/dos/HostFile.h"

namespace host {

DosServices::DosServices(const DosConfig& config, const HostConsole& console)
    : paths_(config), programPath_(config.programPath), console_(console), stagingProgress_(config.stagingProgress) {}

void DosServices::CloseAll() {
    while (!open_->empty()) delete *open_->begin();
}

namespace {

// Folders, FIFOs and devices are not files to DOS; opening a FIFO would
// also wait for a writer.
bool IsRegularOrMissing(const std::string& host) {
    struct stat info;
    if (::stat(host.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// The staging copy is written under this name, then renamed to DOSROM.
bool IsStagingCopy(const std::string& dosPath) {
    static const std::string name = "DOSROM.$$$";
    if (dosPath.size() < name.size()) return false;
    const size_t start = dosPath.size() - name.size();
    if (start > 0 && dosPath[start - 1] != '\\' && dosPath[start - 1] != '/' && dosPath[start - 1] != ':') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(dosPath[start + i])) != name[i]) return false;
    }
    return true;
}

bool IsRegular(const std::string& host) {
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Flushes a file's data to the disk.
bool SyncFile(const std::string& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void SyncFolderOf(const std::string& host) {
    std::filesystem::path folder = std::filesystem::path(host).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

platform::File* DosServices::Open(const char* path, const char* mode) {
    StopIfInterrupted();
    OpenMode parsed;
    if (path == nullptr || !parsed.Parse(mode)) return nullptr;
    std::optional<std::string> host = paths_.Resolve(path);
    if (!host || !IsRegularOrMissing(*host)) return nullptr;
    std::string hostMode(1, parsed.kind);
    if (parsed.update) hostMode += '+';
    hostMode += 'b';
    std::FILE* file = std::fopen(host->c_str(), hostMode.c_str());
    if (file == nullptr) return nullptr;
    std::weak_ptr<std::set<HostFile*>> registry = open_;
    bool writing = parsed.kind == 'w';
    std::shared_ptr<CopyProgress> progress = writing && IsStagingCopy(path) ? stagingProgress_ : nullptr;
    std::function<void(size_t)> written;
    if (progress) written = [progress](size_t count) { progress->Add(count); };
    auto* opened = new HostFile(file, parsed.text, [registry, writing, progress, name = *host](HostFile* closed) {
        if (auto files = registry.lock()) files->erase(closed);
        if (progress) progress->Finish();
        if (writing && InterruptSignal() != 0) std::remove(name.c_str());
    }, written);
    open_->insert(opened);
    return opened;
}

bool DosServices::Rename(const char* from, const char* to) {
    StopIfInterrupted();
    if (from == nullptr || to == nullptr) return false;
    std::optional<std::string> source = paths_.Resolve(from);
    std::optional<std::string> target = paths_.Resolve(to);
    if (!source || !target || !IsRegular(*source) || !IsRegularOrMissing(*target)) return false;
    if (!SyncFile(*source) || std::rename(source->c_str(), target->c_str()) != 0) return false;
    SyncFolderOf(*target);
    return true;
}

bool DosServices::Remove(const char* path) {
    StopIfInterrupted();
    if (path == nullptr) return false;
    std::optional<std::string> host = paths_.Resolve(path);
    return host && IsRegular(*host) && std::remove(host->c_str()) == 0;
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
    StopIfInterrupted();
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
    // Ctrl-C at the prompt ends the program there.
    StopIfInterrupted();
    return true;
}

void DosServices::Exit(int status) { throw RunEnd{EndKind::Exit, status, ""}; }

} // namespace host
