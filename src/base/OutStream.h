#pragma once
// The program's own output stream: text, characters and decimal numbers
// inserted into a replaceable character sink. It is what the console stream
// needs of a stream and no more, so that every build of the program, the
// freestanding one included, carries the same stream code.
#include <cstddef>

// Where a stream's characters go. overflow takes one character; xsputn
// takes several and hands them to overflow unless a sink does better.
class StreamBuffer {
public:
    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    virtual ~StreamBuffer() = default;

    void sputc(char c) { overflow(c); }
    void sputn(const char* text, size_t count) { xsputn(text, count); }
    int pubsync() { return sync(); }

protected:
    virtual void overflow(char c) = 0;
    virtual void xsputn(const char* text, size_t count);
    virtual int sync() { return 0; }
};

class OutStream {
public:
    explicit OutStream(StreamBuffer* buffer) : buffer_(buffer) {}
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    StreamBuffer* rdbuf() const { return buffer_; }
    // Replaces the sink; the former one.
    StreamBuffer* rdbuf(StreamBuffer* buffer);

    OutStream& put(char c);
    OutStream& write(const char* text, size_t count);
    OutStream& flush();

    OutStream& operator<<(const char* text);
    OutStream& operator<<(char c) { return put(c); }
    OutStream& operator<<(signed char c) { return put(static_cast<char>(c)); }
    OutStream& operator<<(unsigned char c) { return put(static_cast<char>(c)); }
    OutStream& operator<<(short value) { return Signed(value); }
    OutStream& operator<<(unsigned short value) { return Unsigned(value); }
    OutStream& operator<<(int value) { return Signed(value); }
    OutStream& operator<<(unsigned value) { return Unsigned(value); }
    OutStream& operator<<(long value) { return Signed(value); }
    OutStream& operator<<(unsigned long value) { return Unsigned(value); }
    // Manipulators: Endl and the console's own.
    OutStream& operator<<(OutStream& (*manipulator)(OutStream&)) { return manipulator(*this); }

private:
    OutStream& Signed(long value);
    OutStream& Unsigned(unsigned long value);

    StreamBuffer* buffer_;
};

// The end of a line: a line feed, then the sink is synchronised.
OutStream& Endl(OutStream& stream);
