/*
 * Converts setting values from XML text and string lists to and from XML. The number and flag
 * readers return the caller's default silently for a null value, and with a note for text that
 * they cannot read. A list is written as one c element per name, escaped through a reused buffer,
 * and is read back from the same elements. The character check serves both the list writer and the
 * document reader.
 */
#include "pelquora/XmlTools.h"

#include "NumberText.h"
#include "SettingsReadsHooks.h"
#include "XMLNodeData.h"
#include "XmlCharacters.h"

namespace {

QStringView view(const char16_t *value)
{
    return QStringView(value);
}

} // namespace

QString xmltoa(const char16_t *value, const QString &defaultValue)
{
    return value ? view(value).toString() : defaultValue;
}

int xmltoi(const char16_t *value, int defaultValue)
{
    if (!value)
        return defaultValue;
    bool ok = false;
    int v = view(value).trimmed().toInt(&ok);
    // A number outside the range of int, such as "99999999999", also leaves ok false and ends in
    // the noted default.
    if (ok) {
        noteNumberRead(value, SettingKind::WholeNumber, v);
        return v;
    }
    noteUnreadValue(value, SettingKind::WholeNumber, QString::number(defaultValue));
    return defaultValue;
}

// "0" and "1" are returned without a note. "2" and "TRUE" both give 1 and are noted as loose,
// while "yes" gives the default.
char xmltob(const char16_t *value, char defaultValue)
{
    if (!value)
        return defaultValue;
    const QStringView v = view(value).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok && (n == 0 || n == 1))
        return char(n);
    // Read as a flag all the same, and noted: any other whole number is set.
    char flag;
    if (ok || v.compare(u"true", Qt::CaseInsensitive) == 0) {
        flag = 1;
    } else if (v.compare(u"false", Qt::CaseInsensitive) == 0) {
        flag = 0;
    } else {
        noteUnreadValue(value, SettingKind::Flag, QString::number(int(defaultValue)));
        return defaultValue;
    }
    noteLooseFlag(value, flag);
    return flag;
}

double xmltof(const char16_t *value, double defaultValue)
{
    if (!value)
        return defaultValue;
    bool ok = false;
    double v = NumberText::parseDouble(view(value), &ok);
    if (ok) {
        noteNumberRead(value, SettingKind::Number, v);
        return v;
    }
    noteUnreadValue(value, SettingKind::Number, NumberText::formatDouble(defaultValue, 0));
    return defaultValue;
}

bool xmlCanHold(QStringView text)
{
    return firstCharacterXmlCannotHold(text) == text.size();
}

qsizetype firstCharacterXmlCannotHold(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return i;
        if (c == 0xFFFE || c == 0xFFFF)
            return i;
        // A low surrogate met here has no partner, because the branch below steps over both halves
        // of a valid pair.
        if (QChar::isLowSurrogate(c))
            return i;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                return i;
            ++i;
        }
    }
    return text.size();
}

void toXML(const QStringList &list, XmlOutStream &out)
{
    ToXMLStringTool tool;
    for (const QString &name : list) {
        if (!xmlCanHold(name))
            out.recordUnwritable(QStringLiteral("columns"));
        out << "<c>" << tool.toXML(name) << "</c>";
    }
}

QStringList fromXMLSL(const XMLNode &node)
{
    if (const XMLNode::Data *d = XMLNodeAccess::data(node))
        noteChildrenRead(d, QStringLiteral("c"));
    QStringList list;
    for (int i = 0; i < node.nChildNode(); ++i) {
        XMLNode child = node.getChildNode(i);
        if (child.name() == QLatin1String("c"))
            list.append(child.text());
    }
    return list;
}

// The result points into buffer_, so it holds only until the next toXML or freeBuffer call; use or
// copy it before then.
const char16_t *ToXMLStringTool::toXML(const QString &text)
{
    buffer_.clear();
    auto put = [this](const char *s) {
        while (*s)
            buffer_.push_back(char16_t(*s++));
    };
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            put("&amp;");
            break;
        case '<':
            put("&lt;");
            break;
        case '>':
            put("&gt;");
            break;
        case '\'':
            put("&apos;");
            break;
        case '"':
            put("&quot;");
            break;
        // Written as references because the reader turns literal blanks in attribute values into
        // spaces, but keeps characters given by reference.
        case '\t':
            put("&#9;");
            break;
        case '\n':
            put("&#10;");
            break;
        case '\r':
            put("&#13;");
            break;
        default:
            buffer_.push_back(ch.unicode());
            break;
        }
    }
    buffer_.push_back(0);
    return buffer_.data();
}

void ToXMLStringTool::freeBuffer()
{
    // clear() would keep the capacity; swapping with an empty temporary releases the memory.
    std::vector<char16_t>().swap(buffer_);
}
