#pragma once
// A window of bytes that the sound readers read through: a file's bytes inside
// a package (or a loose file, a window over all of it), or a block in memory.
// Every read and seek is bounded by the window, so a reader never runs into
// the next packaged file nor past the end of the data it was given.

#include "core/NString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class NByteWindow
{
public:
    enum Origin
    {
        kFromStart = 0,
        kFromCurrent = 1,
        kFromEnd = 2,
    };

    virtual ~NByteWindow() = default;
    // Up to bytes bytes from the current position, never past the window's
    // end; the count read (0 at the end or on an error).
    virtual size_t Read(void* out, size_t bytes) = 0;
    // Moves to the target clamped to [0, size]; false when the target lay
    // outside (the position is then at the nearer end) or the move failed.
    virtual bool Seek(int64_t offset, Origin origin) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t GetSize() const = 0;
    // Lets go of what the window holds open; reads then give nothing.
    virtual void Close() {}

    // Little-endian values; false (out untouched) when the bytes are missing.
    bool ReadU16(uint16_t& out);
    bool ReadU32(uint32_t& out);

protected:
    // The clamped target of a seek; outside is set when it had to be clamped.
    int64_t SeekTarget(int64_t offset, Origin origin, bool& outside) const;
};

// Bytes in memory (the caller keeps them alive).
class NMemoryWindow : public NByteWindow
{
public:
    NMemoryWindow(const uint8_t* data, size_t size) : mData(data), mSize(int64_t(size)) {}
    size_t Read(void* out, size_t bytes) override;
    bool Seek(int64_t offset, Origin origin) override;
    int64_t Tell() const override { return mPosition; }
    int64_t GetSize() const override { return mSize; }

private:
    const uint8_t* mData;
    int64_t mSize;
    int64_t mPosition = 0;
};

// A file's bytes at an offset inside a holding file, through a handle of its
// own (each streamed voice opens one).
class NFileWindow : public NByteWindow
{
public:
    NFileWindow() = default;
    ~NFileWindow() override { Close(); }
    NFileWindow(const NFileWindow&) = delete;
    NFileWindow& operator=(const NFileWindow&) = delete;

    // Opens path "rb" and positions it at offset; false, closed, when the file
    // cannot be opened or is shorter than offset + size.
    bool Open(const NString& path, int64_t offset, int64_t size);
    void Close() override;
    bool IsOpen() const { return mFile != nullptr; }

    size_t Read(void* out, size_t bytes) override;
    bool Seek(int64_t offset, Origin origin) override;
    int64_t Tell() const override { return mPosition; }
    int64_t GetSize() const override { return mSize; }

private:
    FILE* mFile = nullptr;
    int64_t mOffset = 0;   // of the window in the holding file
    int64_t mSize = 0;
    int64_t mPosition = 0; // in the window
};
