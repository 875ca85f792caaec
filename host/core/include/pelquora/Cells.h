#pragma once

#include "Export.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>

class RowBuffer;

// A text cell: a length prefix of 1 to 4 bytes, then the UTF-16 units in little-endian
// order. The prefix is a value in base 128, least significant group first; every byte but
// the last has its top bit clear, the last has it set, and a fourth byte is always the last.
// The value is the number of units plus one: 0 marks a missing value, 1 the empty text.
namespace TextCell {

constexpr uint32_t kMissing = 0;
constexpr uint32_t kEmpty = 1;
constexpr uint32_t kMaxValue = (1u << 28) - 1; // what four prefix bytes can carry
constexpr int kMaxPrefix = 4;

PELQUORACORE_EXPORT extern const unsigned char missingCell[1]; // 0x80
PELQUORACORE_EXPORT extern const unsigned char emptyCell[1];   // 0x81

// Reads the prefix at cell; stores its value and returns its length in bytes.
inline int readPrefix(const unsigned char *cell, uint32_t *value)
{
    uint32_t v = 0;
    for (int i = 0; i < kMaxPrefix; ++i) {
        unsigned char b = cell[i];
        v |= uint32_t(b & 0x7F) << (7 * i);
        if ((b & 0x80) || i == kMaxPrefix - 1) {
            *value = v;
            return i + 1;
        }
    }
    return 0; // not reached
}

// The prefix length this writer chooses for a value.
inline int prefixLength(uint32_t value)
{
    if (value < 127)
        return 1;
    if (value < 127u * 128u)
        return 2;
    if (value < 127u * 128u * 128u)
        return 3;
    return 4;
}

// Writes the prefix of value at out and returns its length; value must not exceed kMaxValue.
inline int writePrefix(unsigned char *out, uint32_t value)
{
    int n = prefixLength(value);
    for (int i = 0; i < n - 1; ++i) {
        out[i] = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
    }
    out[n - 1] = static_cast<unsigned char>(value | 0x80);
    return n;
}

// The text of a cell: the number of its units, with *units at the first unit's bytes; a
// missing value gives 0 and null.
inline uint32_t textOf(const unsigned char *cell, const unsigned char **units)
{
    uint32_t value;
    const int prefix = readPrefix(cell, &value);
    *units = value == kMissing ? nullptr : cell + prefix;
    return value == kMissing ? 0 : value - 1;
}

// One UTF-16 unit of the text that starts at units (the byte after the prefix).
inline char16_t unitAt(const unsigned char *units, std::size_t i)
{
    return char16_t(units[2 * i] | (units[2 * i + 1] << 8));
}

// Size in bytes of a whole text cell.
inline std::size_t cellSize(const unsigned char *cell)
{
    uint32_t v;
    int p = readPrefix(cell, &v);
    return p + (v > 1 ? 2 * std::size_t(v - 1) : 0);
}

} // namespace TextCell

// Cells built in a RowBuffer; null when the buffer cannot grow or the text is too long
// for a prefix. A null text is written as the empty text: a missing value is only ever
// the constant TextCell::missingCell.
PELQUORACORE_EXPORT char *bytesFromQString(RowBuffer &buffer, QStringView text);
PELQUORACORE_EXPORT char *bytesFromQString(RowBuffer &buffer, const QString &text);
// Numbers as text cells: an integer in decimal, a double with `precision` significant digits.
PELQUORACORE_EXPORT char *bytesFromInt64(RowBuffer &buffer, qint64 value);
PELQUORACORE_EXPORT char *bytesFromDouble(RowBuffer &buffer, double value, int precision);
