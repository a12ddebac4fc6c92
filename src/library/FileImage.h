#pragma once

#include "library/LibraryFile.h"

namespace vantor {

class CIcKX41Vx;

// Appends bytes to a file image in a LibraryFileBuffer; appending past the buffer is refused.
class CFileImageWriter
{
public:
    explicit CFileImageWriter(LibraryFileBuffer& buffer_) : buffer(&buffer_) { buffer->length = 0; }

    int Put(int value);
    // Appends the low bytes of `count` cells of `image` from `address` on.
    int PutCells(const CIcKX41Vx& image, int address, int count);
    int Length() const { return buffer->length; }
    // Stores `value` at `offset` of what was already written.
    void Patch(int offset, int value);

private:
    LibraryFileBuffer* buffer;
};

// Takes the bytes of a file image in order, never past its end.
class CFileImageReader
{
public:
    CFileImageReader(const LibraryFileBuffer& buffer_, int start, int end_)
        : buffer(&buffer_), pos(start), end(end_ < buffer_.length ? end_ : buffer_.length)
    {
    }

    // 1 when `count` more bytes are there.
    int Has(int count) const { return count >= 0 && pos + count <= end; }
    int Take() { return pos < end ? buffer->bytes[static_cast<size_t>(pos++)] : 0; }
    void Skip(int count) { pos += count; }
    // Stores `count` bytes into the cells from `address` on through SetCell; 0 when the file ends
    // first (nothing stored then).
    int StoreCells(CIcKX41Vx& image, int address, int count);

private:
    const LibraryFileBuffer* buffer;
    int pos;
    int end;
};

} // namespace vantor
