/*
 * Rewrites UTF-16 text through a table lookup, with a chosen mode for characters that have no
 * entry. The constructor settles mode, replacement and growth factor once; convert() then reads
 * one code point at a time and appends its result at a moving output pointer. It doesn't check the
 * room left there, so the caller must size the buffer by growthFactor() first.
 */
#include "Transliterator.h"

#include "UnidecodeTable.h"

#include <pelquora/Cells.h>

#include <algorithm>

namespace {

// Covers the longest table entry, as the assertion enforces; a longer replacement text raises the
// factor in the constructor.
constexpr int kMinimumGrowth = 15;
static_assert(kMinimumGrowth >= kUnidecodeMaxEntryLength);

UnknownCharacter modeOf(int err)
{
    if (err >= int(UnknownCharacter::Ignore) && err <= int(UnknownCharacter::Preserve))
        return UnknownCharacter(err);
    return UnknownCharacter::Preserve;
}

inline unsigned char *writeUnit(unsigned char *p, char16_t unit)
{
    p[0] = static_cast<unsigned char>(unit);
    p[1] = static_cast<unsigned char>(unit >> 8);
    return p + 2;
}

// The subtraction wraps in 16 bits, so one comparison tests both bounds: 0x0041 becomes 0x2841 and
// fails.
inline bool isHighSurrogate(char16_t u)
{
    return char16_t(u - 0xD800) <= 0x3FF;
}

inline bool isLowSurrogate(char16_t u)
{
    return char16_t(u - 0xDC00) <= 0x3FF;
}

// The table stops short of the private-use planes.
constexpr char32_t kFirstUntabledCodePoint = 0xF0000;

} // namespace

Transliterator::Transliterator(int err, const QString &replacementText)
    : mode_(modeOf(err)),
      replacement_(replacementText.isEmpty() ? QStringLiteral("?") : replacementText),
      growth_(std::max(kMinimumGrowth, int(replacementText.size())))
{
}

std::int64_t Transliterator::convert(const unsigned char *in, std::int64_t count,
                                     unsigned char *out) const
{
    const unsigned char *const start = out;
    for (std::int64_t i = 0; i < count; ++i) {
        const char16_t unit = TextCell::unitAt(in, i);
        if (unit < 0x80) {
            out = writeUnit(out, unit);
            continue;
        }
        char32_t codePoint = unit;
        bool pair = false;
        if (isHighSurrogate(unit) && i + 1 < count) {
            const char16_t low = TextCell::unitAt(in, i + 1);
            if (isLowSurrogate(low)) {
                // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. A surrogate without its
                // partner is looked up as it stands.
                codePoint = (char32_t(unit - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                pair = true;
            }
        }
        const char *entry =
            codePoint < kFirstUntabledCodePoint ? unidecodeEntry(codePoint) : nullptr;
        // An empty entry writes nothing and doesn't fall back on the mode; only a null one does.
        if (entry) {
            for (; *entry; ++entry)
                out = writeUnit(out, char16_t(*entry));
        } else {
            switch (mode_) {
            case UnknownCharacter::Ignore:
                break;
            case UnknownCharacter::Strict:
                return -1;
            case UnknownCharacter::Replace:
                for (QChar c : replacement_)
                    out = writeUnit(out, c.unicode());
                break;
            case UnknownCharacter::Preserve:
                out = writeUnit(out, unit);
                if (pair)
                    out = writeUnit(out, TextCell::unitAt(in, i + 1));
                break;
            }
        }
        if (pair)
            ++i;
    }
    return (out - start) / 2;
}
