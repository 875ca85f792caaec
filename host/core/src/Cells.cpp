/*
 * Builds text cells in a RowBuffer: a length prefix holding the number of UTF-16 units plus one,
 * then the units with their low byte first. Doubles are formatted as text and take the general
 * path, while integers are written directly with a one-byte prefix. A null result means that the
 * text is too long or the buffer gave no room.
 */
#include "pelquora/Cells.h"

#include "NumberText.h"
#include "pelquora/RowBuffer.h"

const unsigned char TextCell::missingCell[1] = {0x80};
const unsigned char TextCell::emptyCell[1] = {0x81};

char *bytesFromQString(RowBuffer &buffer, QStringView text)
{
    const std::size_t units = std::size_t(text.size());
    if (units + 1 > TextCell::kMaxValue)
        return nullptr;
    const uint32_t value = uint32_t(units + 1);
    const int prefix = TextCell::prefixLength(value);
    auto *cell = reinterpret_cast<unsigned char *>(buffer.alloc(prefix + 2 * units));
    if (!cell)
        return nullptr;
    unsigned char *out = cell + TextCell::writePrefix(cell, value);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    // Each unit is split by shifts, so the byte order in the cell does not depend on the
    // machine's.
    for (std::size_t i = 0; i < units; ++i) {
        out[2 * i] = static_cast<unsigned char>(in[i] & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
    }
    return reinterpret_cast<char *>(cell);
}

char *bytesFromQString(RowBuffer &buffer, const QString &text)
{
    return bytesFromQString(buffer, QStringView(text));
}

char *bytesFromInt64(RowBuffer &buffer, qint64 value)
{
    char digits[24];
    const int n = NumberText::formatInt64(value, digits);
    auto *cell = reinterpret_cast<unsigned char *>(buffer.alloc(1 + 2 * n));
    if (!cell)
        return nullptr;
    // A 64-bit integer has at most 20 characters, sign included, so n + 1 fits the low seven bits.
    // 42 gives n = 2 and five bytes: 0x83, '4', 0, '2', 0.
    cell[0] = static_cast<unsigned char>((n + 1) | 0x80);
    for (int i = 0; i < n; ++i) {
        cell[1 + 2 * i] = static_cast<unsigned char>(digits[i]);
        cell[2 + 2 * i] = 0;
    }
    return reinterpret_cast<char *>(cell);
}

char *bytesFromDouble(RowBuffer &buffer, double value, int precision)
{
    return bytesFromQString(buffer, NumberText::formatDouble(value, precision));
}
