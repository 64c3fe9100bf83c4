#include <cstring>
#include <new>

#include "platform/Dos.h"

namespace platform {

namespace {
// Reads at least this long go straight into the caller's buffer once the
// buffered bytes are used up: the copy loop's pieces are not copied twice.
constexpr size_t kDirectRead = 0x1000;
constexpr int64_t kLargestPosition = 0x7FFFFFFF;
} // namespace

int File::Refill() {
    if (!PositionsCountBytes()) {
        uint8_t byte = 0;
        return RawRead(&byte, 1) == 1 ? byte : -1;
    }
    int64_t start;
    if (end_ != nullptr) {
        start = spanStart_ + (end_ - buffer_.get());
    } else {
        start = RawTell();
        if (!buffer_) buffer_.reset(new (std::nothrow) uint8_t[kReadBuffer]);
        if (start < 0 || !buffer_) {
            // No place to keep a span: one byte at a time.
            uint8_t byte = 0;
            return RawRead(&byte, 1) == 1 ? byte : -1;
        }
    }
    size_t got = RawRead(buffer_.get(), kReadBuffer);
    spanStart_ = start;
    next_ = buffer_.get();
    end_ = next_ + got;
    return next_ < end_ ? *next_++ : -1;
}

bool File::Unbuffer() {
    if (end_ == nullptr) return true;
    if (next_ != end_) {
        int64_t at = Position();
        if (at > kLargestPosition || !RawSeek(static_cast<int32_t>(at), SeekFrom::Start)) return false;
    }
    next_ = end_ = nullptr;
    return true;
}

size_t File::Read(void* buffer, size_t count) {
    if (count == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    if (end_ != nullptr) {
        size_t held = static_cast<size_t>(end_ - next_);
        done = held < count ? held : count;
        std::memcpy(out, next_, done);
        next_ += done;
        if (done == count) return done;
    }
    size_t rest = count - done;
    if (rest >= kDirectRead || !PositionsCountBytes()) {
        // The span, if any, is used up: the stream stands where the reader does.
        bool known = end_ != nullptr;
        int64_t start = known ? Position() : 0;
        size_t got = RawRead(out + done, rest);
        if (known) {
            spanStart_ = start + static_cast<int64_t>(got);
            next_ = end_ = buffer_.get();
        }
        return done + got;
    }
    while (done < count) {
        int byte = GetByte(); // refills the span
        if (byte < 0) break;
        out[done++] = static_cast<uint8_t>(byte);
        size_t held = static_cast<size_t>(end_ - next_);
        size_t take = held < count - done ? held : count - done;
        if (take == 0) continue; // unbuffered: a byte at a time
        std::memcpy(out + done, next_, take);
        next_ += take;
        done += take;
    }
    return done;
}

size_t File::Write(const void* buffer, size_t count) {
    if (!Unbuffer()) return 0;
    return RawWrite(buffer, count);
}

bool File::Seek(int32_t offset, SeekFrom from) {
    if (end_ == nullptr) return RawSeek(offset, from);
    if (from != SeekFrom::End) {
        int64_t target = from == SeekFrom::Start ? offset : Position() + offset;
        if (target >= spanStart_ && target <= spanStart_ + (end_ - buffer_.get())) {
            next_ = buffer_.get() + (target - spanStart_);
            return true;
        }
        // The stream's own position is the span's end: seek from the start.
        if (target < 0 || target > kLargestPosition) return false;
        if (!RawSeek(static_cast<int32_t>(target), SeekFrom::Start)) return false;
    } else if (!RawSeek(offset, from)) {
        return false;
    }
    next_ = end_ = nullptr;
    return true;
}

int32_t File::Tell() {
    if (end_ == nullptr) return RawTell();
    int64_t at = Position();
    return at > kLargestPosition ? -1 : static_cast<int32_t>(at);
}

bool File::ReadLine(char* buffer, int size) {
    if (buffer == nullptr || size < 1) return false;
    int n = 0;
    while (n < size - 1) {
        int c = GetByte();
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0;
}

bool File::Flush() {
    if (!Unbuffer()) return false;
    return RawFlush();
}

} // namespace platform
