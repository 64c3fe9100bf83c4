/*
 * Forwards text, characters and decimal numbers to the stream's current sink. With no sink, every
 * insertion is dropped but still returns the stream, so chained insertions keep working. Numbers
 * are formatted into a local buffer, last digit first, and then written as one block.
 */
#include "base/OutStream.h"

#include <cstring>

void StreamBuffer::xsputn(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) overflow(text[i]);
}

StreamBuffer* OutStream::rdbuf(StreamBuffer* buffer) {
    StreamBuffer* former = buffer_;
    buffer_ = buffer;
    return former;
}

OutStream& OutStream::put(char c) {
    if (buffer_ != nullptr) buffer_->sputc(c);
    return *this;
}

OutStream& OutStream::write(const char* text, size_t count) {
    if (buffer_ != nullptr && count > 0) buffer_->sputn(text, count);
    return *this;
}

OutStream& OutStream::flush() {
    if (buffer_ != nullptr) buffer_->pubsync();
    return *this;
}

OutStream& OutStream::operator<<(const char* text) {
    if (text != nullptr) write(text, std::strlen(text));
    return *this;
}

// Digits fill the buffer from its end. For 305, the code stores '5', '0' and '3' at indices 23, 22
// and 21, then writes the three bytes from index 21. The do-while makes zero yield the single
// digit '0'.
OutStream& OutStream::Unsigned(unsigned long value) {
    char digits[24];
    size_t n = sizeof digits;
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return write(digits + n, sizeof digits - n);
}

OutStream& OutStream::Signed(long value) {
    if (value >= 0) return Unsigned(static_cast<unsigned long>(value));
    put('-');
    // The magnitude of the most negative value fits the unsigned type.
    return Unsigned(0UL - static_cast<unsigned long>(value));
}

OutStream& Endl(OutStream& stream) { return stream.put('\n').flush(); }
