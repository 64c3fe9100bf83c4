/*
 * Writes an output file through a std::ostream whose Buffer collects bytes in a 64 KiB area and
 * hands them to a host::NewFile; Commit renames the finished file into place. The first write
 * failure or interrupt is kept in Buffer::error, after which every drain fails, so Commit reports
 * the first cause.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "CommandError.h"
#include "host/Interrupts.h"

namespace programs {

namespace {

constexpr size_t kBufferSize = 1u << 16;

std::unique_ptr<host::NewFile> Create(const std::string& path) {
    // A non-empty reason from NotReplaceable refuses the name before any file is made. A
    // system_error from making the file becomes a CommandError carrying its message.
    if (std::string why = host::NotReplaceable(path); !why.empty()) throw CommandError(path + " " + why);
    try {
        return std::make_unique<host::NewFile>(path);
    } catch (const std::system_error& error) {
        throw CommandError("cannot write " + path + ": " + error.code().message());
    }
}

} // namespace

OutputFile::Buffer::Buffer(host::NewFile& file, OnInterrupt onInterrupt)
    : file_(file), onInterrupt_(onInterrupt), buffer_(kBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool OutputFile::Buffer::Drain() {
    size_t count = static_cast<size_t>(pptr() - pbase());
    // The put area is reset before anything can fail, so pending bytes are dropped on error rather
    // than offered twice.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    // The stream would swallow an exception thrown here: an interrupt ends
    // the writing as an error, and Commit stops the run.
    if (onInterrupt_ == OnInterrupt::Stop && host::InterruptSignal() != 0) error = EINTR;
    // error is sticky: once set, every later drain fails without writing.
    if (error != 0) return false;
    if (count > 0 && !file_.Write(buffer_.data(), count)) error = errno;
    return error == 0;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // An eof argument only asks for a flush, and success is answered with a value other than eof.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int OutputFile::Buffer::sync() { return Drain() ? 0 : -1; }

std::streamsize OutputFile::Buffer::xsputn(const char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        std::streamsize room = epptr() - pptr();
        // Large writes are copied in buffer-sized pieces. For example, 100000 bytes into an empty
        // buffer go as 65536, a drain, then 34464 left pending. On a failed drain the count so far
        // is returned, which the stream takes as a failure.
        if (room == 0) {
            if (!Drain()) return done;
            continue;
        }
        std::streamsize take = count - done < room ? count - done : room;
        std::memcpy(pptr(), bytes + done, static_cast<size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

// Members are built in declaration order, so file_ exists before buffer_ takes a reference to it,
// and buffer_ exists before stream_ uses it.
OutputFile::OutputFile(const std::string& path, OnInterrupt onInterrupt)
    : path_(path), onInterrupt_(onInterrupt), file_(Create(path)), buffer_(*file_, onInterrupt), stream_(&buffer_) {}

OutputFile::~OutputFile() = default;

void OutputFile::Commit() {
    stream_.flush();
    if (onInterrupt_ == OnInterrupt::Stop) host::StopIfInterrupted();
    // The buffer's own error wins over EIO from a bad stream state, and the file is committed only
    // when both are clear.
    int error = buffer_.error;
    if (error == 0 && !stream_) error = EIO;
    if (error == 0 && !file_->Commit()) error = errno;
    if (error != 0) throw CommandError("cannot write " + path_ + ": " + std::strerror(error));
}

} // namespace programs
