#pragma once

#include <QString>
#include <string>

// Strict UTF-8 conversions for the CSV files.
namespace Utf8 {

// Decodes n bytes into little-endian UTF-16 at out (room for n units); the number of
// units, or -1 when the bytes are not valid UTF-8 (overlong forms, surrogates and code
// points past U+10FFFF included).
long toUtf16LE(const char *utf8, long n, unsigned char *out);

// The n bytes decoded into out; false when they are not valid UTF-8, and then with `valid`, the
// number of bytes before the first that begins no valid sequence.
bool toQString(const char *utf8, long n, QString *out, long *valid = nullptr);

// Encodes n little-endian UTF-16 units as UTF-8 into out; a lone surrogate, which UTF-8
// cannot hold, becomes U+FFFD.
void fromUtf16LE(const unsigned char *units, long n, std::string *out);
// The same into out, which has room for 3 * n bytes; returns the number of bytes written.
std::size_t fromUtf16LE(const unsigned char *units, long n, char *out);

} // namespace Utf8
