#pragma once

#include "Export.h"
#include "XMLNode.h"
#include "XmlOutStream.h"

#include <QString>
#include <QStringList>
#include <vector>

// Attribute conversions: each gives the default when the value is null (absent), and also
// when a number cannot be read from it, which a SettingsReads record notes. xmltob reads 1 and
// 0, "true" and "false" in any case, and any other whole number as 1; a record notes a flag
// that is not 1 or 0, and the numbers that xmltoi and xmltof read.
PELQUORACORE_EXPORT QString xmltoa(const char16_t *value, const QString &defaultValue);
PELQUORACORE_EXPORT int xmltoi(const char16_t *value, int defaultValue);
PELQUORACORE_EXPORT char xmltob(const char16_t *value, char defaultValue);
PELQUORACORE_EXPORT double xmltof(const char16_t *value, double defaultValue);

// False when text holds a character that XML cannot hold, escaped or not: a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF, or half of a
// surrogate pair.
PELQUORACORE_EXPORT bool xmlCanHold(QStringView text);

// A list of columns as child elements <c>name</c>, and back. A name that XML cannot hold
// is recorded by out as the setting "columns". A SettingsReads record notes that the <c>
// children were read.
PELQUORACORE_EXPORT void toXML(const QStringList &list, XmlOutStream &out);
PELQUORACORE_EXPORT QStringList fromXMLSL(const XMLNode &node);

// Escapes text for an XML attribute value. Quotes, apostrophes, markup characters, tabs
// and line ends become character references, so that they survive a reload.
class PELQUORACORE_EXPORT ToXMLStringTool
{
public:
    // The escaped text, NUL-terminated, in the tool's buffer: valid until the next call
    // or freeBuffer().
    const char16_t *toXML(const QString &text);
    void freeBuffer();

private:
    std::vector<char16_t> buffer_;
};
