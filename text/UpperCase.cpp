#include "UpperCase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Four units at a time in a 64-bit word: a lane of the masked word is 0 where its unit is a
// high surrogate, and the borrow of subtracting 1 from a 0 lane sets that lane's top bit.
bool hasHighSurrogate(const char16_t *units, int n)
{
    constexpr std::uint64_t lanes = 0x0001000100010001;
    std::uint64_t zeros = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + i, sizeof word);
        const std::uint64_t masked = (word & 0xFC00 * lanes) ^ 0xD800 * lanes;
        zeros |= (masked - lanes) & ~masked & 0x8000 * lanes;
    }
    for (; i < n; ++i)
        zeros |= QChar::isHighSurrogate(units[i]);
    return zeros != 0;
}

bool hasLoneHighSurrogate(const char16_t *units, int n)
{
    if (!hasHighSurrogate(units, n))
        return false;
    for (int i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(units[i]) &&
            (i + 1 == n || !QChar::isLowSurrogate(units[i + 1])))
            return true;
    }
    return false;
}

} // namespace

QString upperCaseInPieces(const QString &text)
{
    const int n = text.size();
    const QChar *units = text.constData();
    if (hasLoneHighSurrogate(reinterpret_cast<const char16_t *>(units), n))
        return text.toUpper();

    QString upper;
    upper.reserve(n);
    // Each piece is upper-cased in this one buffer, which toUpper converts in place.
    QString piece;
    piece.reserve(kUpperCasePiece + 1);
    for (int from = 0; from < n;) {
        int to = std::min(from + kUpperCasePiece, n);
        if (to < n && units[to - 1].isHighSurrogate())
            ++to;
        piece.setUnicode(units + from, to - from);
        piece = std::move(piece).toUpper();
        upper.append(piece);
        from = to;
    }
    return upper;
}
