#pragma once
// A file a host program writes (pack and make-image outputs, --report,
// --trace): written as a new file of this process's own beside its name and renamed
// over it once complete (host/NewFile.h), so a link at the name or at a
// temporary name is never written through and a failed or interrupted
// write leaves the name as it was. An existing name that is not a regular
// file (a folder, FIFO or device) is refused.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/NewFile.h"

namespace programs {

class OutputFile {
public:
    enum class OnInterrupt { GoOn, Stop };
    // Throws CommandError when the name is refused or no file can be made.
    // With Stop, writing stops the process's interrupted run
    // (host::StopIfInterrupted) between pieces, and the temporary file goes
    // with this object; the results of a run that was interrupted are
    // written with GoOn.
    explicit OutputFile(const std::string& path, OnInterrupt onInterrupt = OnInterrupt::GoOn);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& Stream() { return stream_; }
    // Flushes and renames the file into place; CommandError naming the file
    // and why when that fails, a RunEnd when (with Stop) a signal came.
    void Commit();

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(host::NewFile& file, OnInterrupt onInterrupt);
        int error = 0;

    protected:
        int_type overflow(int_type c) override;
        int sync() override;
        std::streamsize xsputn(const char* bytes, std::streamsize count) override;

    private:
        bool Drain();
        host::NewFile& file_;
        OnInterrupt onInterrupt_;
        std::vector<char> buffer_;
    };

    std::string path_;
    OnInterrupt onInterrupt_;
    std::unique_ptr<host::NewFile> file_;
    Buffer buffer_;
    std::ostream stream_;
};

} // namespace programs
