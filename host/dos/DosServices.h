#pragma once
// The DOS services of a backend on a host: argument 0, files by DOS path on
// the mapped host folders, standard output (handle 1) to the host, its
// device information, "pause" answered from the host's standard input, and
// process exit (ends the run).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/HostConsole.h"
#include "host/dos/DosPaths.h"
#include "platform/Dos.h"

namespace host {

class HostFile;

class DosServices : public platform::Dos {
public:
    DosServices(const DosConfig& config, const HostConsole& console);

    const char* ProgramPath() override { return programPath_.c_str(); }
    // Only regular files open (never a folder, FIFO or device), and a file
    // is opened for writing only when its name is no symbolic link. A file
    // opened for writing ("w") that is closed while the run is being
    // interrupted is removed: it may hold a part of what was meant.
    platform::File* Open(const char* path, const char* mode) override;
    // Names of eight hexadecimal digits and ".$$$", created with O_EXCL
    // (never through a link, never an existing file), so two runs writing
    // into one folder never share a file.
    platform::File* CreateUnique(char* path, size_t size) override;
    // The file's data is flushed to disk before the rename, and the rename
    // itself after it.
    bool Rename(const char* from, const char* to) override;
    bool Remove(const char* path) override;
    void WriteStdout(const char* text, size_t count) override;
    // 80D3h (console device) when the host's standard output is a terminal,
    // else a file's word on the current drive (bit 7 clear).
    uint16_t StdoutDeviceInfo() override;
    // "pause": prints "Press any key to continue . . ." and waits for one
    // line or the end of standard input; status 0. Other commands are not
    // known here: "Bad command or file name", status 1.
    int RunCommand(const char* command) override;
    [[noreturn]] void Exit(int status) override;

    const DosPaths& Paths() const { return paths_; }
    int PauseCount() const { return pauses_; }
    size_t OpenFiles() const { return open_->size(); }
    // DOS paths of the files this layer renamed into place (Rename's `to`)
    // that are no longer the file it put there: another program replaced or
    // removed them since. The layer knows a file by its device and inode
    // numbers, taken when it renamed it.
    std::vector<std::string> ReplacedFiles() const;
    // Closes (and flushes) every file the program left open, as DOS does at
    // process end; the program's pointers to them are then dangling. A file
    // may outlive the DosServices that opened it.
    void CloseAll();

protected:
    // The wait of "pause": one line or the end of standard input. True when
    // the terminal echoed the key with its line end.
    virtual bool WaitForKey();
    const HostConsole& Console() const { return console_; }

private:
    DosPaths paths_;
    std::string programPath_;
    HostConsole console_;
    int pauses_ = 0;
    struct Placed {
        std::string dosPath;
        std::string host;
        unsigned long long device;
        unsigned long long inode;
    };
    std::vector<Placed> placed_;
    void Forget(const std::string& host);
    // `progress`, when given, counts the file's writes (the staging copy).
    platform::File* Adopt(int fd, const std::string& host, bool text, bool writing, const char* mode,
                          std::shared_ptr<CopyProgress> progress = nullptr);
    std::shared_ptr<CopyProgress> stagingProgress_;
    std::shared_ptr<std::set<HostFile*>> open_ = std::make_shared<std::set<HostFile*>>();
};

} // namespace host
