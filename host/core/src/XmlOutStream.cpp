/*
 * Appends text and numbers to a single UTF-16 buffer, text_, in call order. Nothing is escaped
 * here, so markup characters in a value must be replaced before it is streamed. Numbers are first
 * turned into text and then go through the string overloads.
 */
#include "pelquora/XmlOutStream.h"

#include "NumberText.h"

XmlOutStream &XmlOutStream::operator<<(const char *ascii)
{
    while (*ascii)
        text_.push_back(char16_t(static_cast<unsigned char>(*ascii++)));
    return *this;
}

XmlOutStream &XmlOutStream::operator<<(char c)
{
    text_.push_back(char16_t(static_cast<unsigned char>(c)));
    return *this;
}

XmlOutStream &XmlOutStream::operator<<(const QString &text)
{
    text_.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    return *this;
}

XmlOutStream &XmlOutStream::operator<<(const char16_t *nulTerminated)
{
    if (nulTerminated)
        text_.append(nulTerminated);
    return *this;
}

XmlOutStream &XmlOutStream::operator<<(int value)
{
    return *this << static_cast<long long>(value);
}

XmlOutStream &XmlOutStream::operator<<(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters, which leaves room for the
    // terminator set below.
    char digits[24];
    int n = NumberText::formatInt64(value, digits);
    digits[n] = 0;
    return *this << static_cast<const char *>(digits);
}

XmlOutStream &XmlOutStream::operator<<(double value)
{
    return *this << NumberText::formatDouble(value, 6);
}
