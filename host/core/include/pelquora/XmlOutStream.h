#pragma once

#include "Export.h"

#include <QString>
#include <string>

// The output stream that saveXML writes into: UTF-16 text, narrow literals widened
// character by character, numbers in the C locale whatever the user's locale is.
class PELQUORACORE_EXPORT XmlOutStream
{
public:
    XmlOutStream &operator<<(const char *ascii);
    XmlOutStream &operator<<(char c);
    XmlOutStream &operator<<(const QString &text);
    XmlOutStream &operator<<(const char16_t *nulTerminated);
    XmlOutStream &operator<<(int value);
    XmlOutStream &operator<<(long long value);
    // Like a standard stream: at most 6 significant digits.
    XmlOutStream &operator<<(double value);

    const std::u16string &str() const { return text_; }
    QString toQString() const { return QString::fromStdU16String(text_); }

private:
    std::u16string text_;
};
