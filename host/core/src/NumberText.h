#pragma once

#include <QString>
#include <cstdint>

// Numbers as text, independent of the user's locale.
namespace NumberText {

// Decimal digits of value into out (at least 21 bytes); returns their count.
inline int formatInt64(int64_t value, char *out)
{
    char tmp[24];
    int n = 0;
    uint64_t v = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    int len = 0;
    if (value < 0)
        out[len++] = '-';
    while (n)
        out[len++] = tmp[--n];
    return len;
}

// With precision significant digits ('g' format); a precision of 0 or below asks for the
// shortest form that reads back equal.
QString formatDouble(double value, int precision);

// The number that text holds, with ok telling whether it holds one in full.
double parseDouble(QStringView text, bool *ok);

} // namespace NumberText
