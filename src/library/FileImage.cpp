/*
 * Copies cells of a CIcKX41Vx image into a library file buffer and back, one byte per cell.
 */
#include "library/FileImage.h"

#include "device/IcKX41Vx.h"

namespace vantor {

int CFileImageWriter::Put(int value)
{
    if (buffer->length >= static_cast<int>(buffer->bytes.size()))
        return 0;
    buffer->bytes[static_cast<size_t>(buffer->length++)] = static_cast<uint8_t>(value & 0xFF);
    return 1;
}

int CFileImageWriter::PutCells(const CIcKX41Vx& image, int address, int count)
{
    // A buffer that fills midway keeps the bytes already appended, so 0 here leaves a partial file
    // image.
    for (int i = 0; i < count; ++i)
        if (!Put(image.ValueAt(address + i)))
            return 0;
    return 1;
}

void CFileImageWriter::Patch(int offset, int value)
{
    // Patching never grows the file image: an offset at or past the length is ignored.
    if (offset >= 0 && offset < buffer->length)
        buffer->bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(value & 0xFF);
}

int CFileImageReader::StoreCells(CIcKX41Vx& image, int address, int count)
{
    if (!Has(count))
        return 0;
    for (int i = 0; i < count; ++i)
        image.SetCell(address + i, Take());
    return 1;
}

} // namespace vantor
