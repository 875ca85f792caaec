#pragma once

#include "Export.h"

#include <QString>
#include <QStringList>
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

    // The writers of text values record here, once each, the settings whose text XML
    // cannot hold (xmlCanHold). The text is still written as it is, so an element that
    // records one does not read back: whoever keeps or reloads it refuses it.
    void recordUnwritable(const QString &setting)
    {
        if (!unwritable_.contains(setting))
            unwritable_.append(setting);
    }
    const QStringList &unwritableSettings() const { return unwritable_; }

private:
    std::u16string text_;
    QStringList unwritable_;
};
