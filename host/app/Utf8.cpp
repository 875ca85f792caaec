#include "Utf8.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace Utf8 {

namespace {

inline void putUnit(unsigned char *&out, uint32_t u)
{
    out[0] = static_cast<unsigned char>(u & 0xFF);
    out[1] = static_cast<unsigned char>(u >> 8);
    out += 2;
}

inline bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Answers -1 for a decoding that stopped at `at`, and with `valid` the bytes before it there.
inline long invalidAt(const unsigned char *at, const char *utf8, long *valid)
{
    if (valid)
        *valid = long(at - reinterpret_cast<const unsigned char *>(utf8));
    return -1;
}

// toUtf16LE, and with `valid` where the bytes stop being UTF-8.
inline long decode(const char *utf8, long n, unsigned char *out, long *valid)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + n;
    unsigned char *start = out;
    while (p < end) {
        const unsigned char c = *p;
        uint32_t cp;
        if (c < 0x80) {
            putUnit(out, c);
            ++p;
            // After an ASCII byte, eight at a time while they last.
            while (end - p >= 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                if (w & 0x8080808080808080ull)
                    break;
                for (int k = 0; k < 8; ++k)
                    putUnit(out, p[k]);
                p += 8;
            }
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return invalidAt(p, utf8, valid);
            cp = (uint32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // Letters of a two-byte script (Greek, Cyrillic, Arabic) come in runs: two of
            // them at a time, each a lead byte from C2 to DF and a continuation byte.
            while (end - p >= 4) {
                uint32_t w;
                std::memcpy(&w, p, 4);
                if ((w & 0xC0E0C0E0u) != 0x80C080C0u || !(w & 0x1Eu) || !(w & 0x1E0000u))
                    break;
                const uint32_t units = (w & 0x001F001Fu) << 6 | (w >> 8 & 0x003F003Fu);
                putUnit(out, cp);
                cp = units >> 16;
                std::memcpy(out, &units, 2);
                out += 2;
                p += 4;
            }
#endif
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return invalidAt(p, utf8, valid);
            cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                return invalidAt(p, utf8, valid);
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return invalidAt(p, utf8, valid);
            cp = (uint32_t(c & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) |
                 (uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF)
                return invalidAt(p, utf8, valid);
            p += 4;
        } else {
            return invalidAt(p, utf8, valid);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            putUnit(out, 0xD800 + (cp >> 10));
            putUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            putUnit(out, cp);
        }
    }
    return long(out - start) / 2;
}

} // namespace

long toUtf16LE(const char *utf8, long n, unsigned char *out)
{
    return decode(utf8, n, out, nullptr);
}

bool toQString(const char *utf8, long n, QString *out, long *valid)
{
    std::string units(std::size_t(2 * n), '\0');
    long count = decode(utf8, n, reinterpret_cast<unsigned char *>(&units[0]), valid);
    if (count < 0)
        return false;
    out->resize(int(count));
    for (long i = 0; i < count; ++i)
        (*out)[int(i)] = QChar(ushort(static_cast<unsigned char>(units[2 * i]) |
                                      (static_cast<unsigned char>(units[2 * i + 1]) << 8)));
    return true;
}

void fromUtf16LE(const unsigned char *units, long n, std::string *out)
{
    out->resize(std::size_t(3 * n));
    out->resize(fromUtf16LE(units, n, &(*out)[0]));
}

std::size_t fromUtf16LE(const unsigned char *units, long n, char *out)
{
    char *o = out;
    auto unit = [units](long i) { return uint32_t(units[2 * i] | (units[2 * i + 1] << 8)); };
    for (long i = 0; i < n; ++i) {
        uint32_t u = unit(i);
        if (u < 0x80) {
            *o++ = char(u);
            // After an ASCII unit, four at a time while they last; the eight bytes are read
            // as little-endian on any machine, so that each unit's high byte is where the
            // mask looks for it.
            while (n - i > 4) {
                const uint64_t w = qFromLittleEndian<quint64>(units + 2 * (i + 1));
                if (w & 0xFF80FF80FF80FF80ull)
                    break;
                for (int k = 1; k <= 4; ++k)
                    *o++ = char(units[2 * (i + k)]);
                i += 4;
            }
            continue;
        }
        if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // Letters of a two-byte script (Greek, Cyrillic, Arabic) come in runs: two units
            // at a time while both are from U+0080 to U+07FF.
            while (n - i > 2) {
                uint32_t w;
                std::memcpy(&w, units + 2 * (i + 1), 4);
                if ((w & 0xF800F800u) || !(w & 0x0780u) || !(w & 0x07800000u))
                    break;
                const uint32_t bytes =
                    (w >> 6 & 0x001F001Fu) | (w & 0x003F003Fu) << 8 | 0x80C080C0u;
                std::memcpy(o, &bytes, 4);
                o += 4;
                i += 2;
            }
#endif
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
            *o++ = char(0xF0 | (cp >> 18));
            *o++ = char(0x80 | ((cp >> 12) & 0x3F));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        *o++ = char(0xE0 | (u >> 12));
        *o++ = char(0x80 | ((u >> 6) & 0x3F));
        *o++ = char(0x80 | (u & 0x3F));
    }
    return std::size_t(o - out);
}

} // namespace Utf8
