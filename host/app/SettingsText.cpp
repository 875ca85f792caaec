#include "SettingsText.h"

#include <pelquora/MessageQuotes.h>

#include <QRegularExpression>
#include <QTextCodec>

namespace {

// The registered numbers (MIBenum) of the encodings that a byte-order mark gives.
enum Mib
{
    MibUtf8 = 106,
    MibUtf16BE = 1013,
    MibUtf16LE = 1014,
    MibUtf16 = 1015,
    MibUtf32 = 1017,
    MibUtf32BE = 1018,
    MibUtf32LE = 1019,
};

struct Mark
{
    QByteArray bytes;
    int mib;
    int family; // the encoding that a declaration may name for either byte order
};

// UTF-32LE's mark first: it begins with UTF-16LE's.
const Mark kMarks[] = {
    {QByteArray("\xFF\xFE\0\0", 4), MibUtf32LE, MibUtf32},
    {QByteArray("\0\0\xFE\xFF", 4), MibUtf32BE, MibUtf32},
    {QByteArray("\xEF\xBB\xBF"), MibUtf8, MibUtf8},
    {QByteArray("\xFE\xFF"), MibUtf16BE, MibUtf16},
    {QByteArray("\xFF\xFE"), MibUtf16LE, MibUtf16},
};

// The mark that the bytes begin with, or null.
const Mark *markOf(const QByteArray &bytes)
{
    for (const Mark &m : kMarks) {
        if (bytes.startsWith(m.bytes))
            return &m;
    }
    return nullptr;
}

QString decode(const QTextCodec &codec, const char *bytes, int n)
{
    // A mark has been passed over already; one further on is a character of the text.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec.toUnicode(bytes, n, &state);
}

// The declaration at the start of the text, and the encoding that it names (empty when it
// names none); false without a declaration.
bool readDeclaration(const QString &text, QString *declaration, QString *encoding)
{
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 ||
        !QStringLiteral(" \t\r\n").contains(text[5]))
        return false;
    const int end = text.indexOf(QLatin1String("?>"));
    if (end < 0)
        return false;
    *declaration = text.left(end + 2);
    static const QRegularExpression named(
        QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch match = named.match(*declaration);
    *encoding = match.captured(1) + match.captured(2);
    return true;
}

// Where a character stands in the text, as the XML reader counts lines: a line ends in LF, CR
// or CR LF.
QString placeOf(QStringView text)
{
    int line = 1, column = 1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The first unit of a lone surrogate, or -1.
int loneSurrogate(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// The document element of a text that the XML reader has accepted, found in one pass: each
// step looks only at what follows the one before.
class ElementFinder
{
public:
    ElementFinder(QStringView text, PassedOver &within) : s_(text), within_(within) {}

    bool find(int *begin, int *end)
    {
        if (!s_.isEmpty() && s_[0] == QChar(0xFEFF))
            ++p_;
        for (;;) {
            while (p_ < s_.size() && isBlank(s_[p_]))
                ++p_;
            if (atCommentOrInstruction()) {
                if (!passCommentOrInstruction())
                    return false;
            } else if (at("<!DOCTYPE")) {
                if (!passDoctype())
                    return false;
            } else if (at("<") && !at("<!") && !at("</")) {
                break;
            } else {
                return false;
            }
        }
        *begin = int(p_);
        if (!passElement())
            return false;
        *end = int(p_);
        return true;
    }

private:
    bool at(const char *word) const { return s_.mid(p_).startsWith(QLatin1String(word)); }

    // Past the first `closing` after the `opening` characters that p_ is at.
    bool passTo(int opening, const char *closing)
    {
        const qsizetype found = s_.indexOf(QLatin1String(closing), p_ + opening);
        if (found < 0)
            return false;
        p_ = found + qsizetype(qstrlen(closing));
        return true;
    }

    bool atCommentOrInstruction() const { return at("<!--") || at("<?"); }
    bool passCommentOrInstruction() { return at("<?") ? passTo(2, "?>") : passTo(4, "-->"); }

    // To the first of `stops` that stands outside a quoted value.
    bool passQuotedTo(QStringView stops)
    {
        QChar quote;
        for (; p_ < s_.size(); ++p_) {
            const QChar c = s_[p_];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (stops.contains(c)) {
                return true;
            }
        }
        return false;
    }

    // "<!DOCTYPE name literals [declarations] >": a literal may hold '>', and a declaration
    // (up to its '>' outside quotes), a comment or an instruction ']' too.
    bool passDoctype()
    {
        p_ += 9;
        if (!passQuotedTo(u"[>"))
            return false;
        if (s_[p_] == QLatin1Char('[')) {
            ++p_;
            for (;;) {
                if (atCommentOrInstruction()) {
                    if (!passCommentOrInstruction())
                        return false;
                } else if (at("<!")) {
                    if (!passQuotedTo(u">"))
                        return false;
                    ++p_;
                } else if (p_ == s_.size()) {
                    return false;
                } else if (s_[p_++] == QLatin1Char(']')) {
                    break;
                }
            }
            if (!passQuotedTo(u">"))
                return false;
        }
        ++p_;
        return true;
    }

    // The element that p_ is at, with all it holds: a start tag opens an element, unless it
    // ends in "/>", and an end tag closes the innermost one open.
    bool passElement()
    {
        int open = 0;
        do {
            p_ = s_.indexOf(QLatin1Char('<'), p_);
            if (p_ < 0)
                return false;
            if (at("</")) {
                if (!passTo(2, ">"))
                    return false;
                --open;
            } else if (atCommentOrInstruction()) {
                ++(at("<?") ? within_.instructions : within_.comments);
                if (!passCommentOrInstruction())
                    return false;
            } else if (at("<![CDATA[")) {
                if (!passTo(9, "]]>"))
                    return false;
            } else if (at("<!")) {
                return false;
            } else {
                if (!passQuotedTo(u">"))
                    return false;
                if (s_[p_ - 1] != QLatin1Char('/'))
                    ++open;
                ++p_;
            }
        } while (open > 0);
        return true;
    }

    QStringView s_;
    qsizetype p_ = 0;
    PassedOver &within_;
};

} // namespace

bool encodeSettings(const QTextCodec &codec, const QString &text, QByteArray *bytes,
                    QString *unwritable)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *bytes = codec.fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars == 0)
        return true;
    if (unwritable) {
        for (int i = 0; i < text.size(); ++i) {
            const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, n);
            if (!codec.canEncode(character)) {
                *unwritable = character;
                break;
            }
            i += n - 1;
        }
    }
    return false;
}

bool decodeSettings(const QByteArray &bytes, const QString &source, SettingsText *settings,
                    QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("%1: %2").arg(quotedLine(source), why);
        return false;
    };
    const Mark *found = markOf(bytes);
    const int mark = found ? found->bytes.size() : 0;
    QString declaration, declared;
    const QTextCodec *codec = nullptr;
    QString text;
    if (found) {
        codec = QTextCodec::codecForMib(found->mib);
        text = decode(*codec, bytes.constData() + mark, bytes.size() - mark);
        if (text.startsWith(QChar(0xFEFF)))
            return fail(QStringLiteral("begins with two byte-order marks"));
        if (readDeclaration(text, &declaration, &declared) && !declared.isEmpty()) {
            const QTextCodec *named = QTextCodec::codecForName(declared.toLatin1());
            if (!named || (named->mibEnum() != found->mib && named->mibEnum() != found->family))
                return fail(QStringLiteral("declares the encoding '%1', but begins with the "
                                           "byte-order mark of %2")
                                .arg(quotedExcerpt(declared), QLatin1String(codec->name())));
        }
    } else if (const char *wide = unmarkedWideEncoding(bytes)) {
        return fail(QStringLiteral("looks like %1 without a byte-order mark, which a settings "
                                   "file in %1 needs")
                        .arg(QLatin1String(wide)));
    } else {
        // Until its encoding is known, the declaration is read one character a byte.
        const int end = bytes.startsWith("<?xml") ? bytes.indexOf("?>") : -1;
        const QByteArray start = end < 0 ? QByteArray() : bytes.left(end + 2);
        codec = QTextCodec::codecForMib(MibUtf8);
        if (readDeclaration(QString::fromLatin1(start), &declaration, &declared) &&
            !declared.isEmpty()) {
            codec = QTextCodec::codecForName(declared.toLatin1());
            if (!codec)
                return fail(QStringLiteral("the encoding '%1' that it declares is not known")
                                .arg(quotedExcerpt(declared)));
            QByteArray again;
            if (decode(*codec, start.constData(), start.size()) != declaration ||
                !encodeSettings(*codec, declaration, &again) || again != start)
                return fail(QStringLiteral("declares the encoding '%1', in which its "
                                           "declaration is not written")
                                .arg(quotedExcerpt(declared)));
        }
        text = decode(*codec, bytes.constData(), bytes.size());
    }

    // What the encoding writes for the text must be the bytes it was read from: a byte that is
    // not valid in it was read as a character that stands for none, and a sequence cut short
    // at the end as nothing.
    QByteArray again;
    encodeSettings(*codec, text, &again);
    const char *read = bytes.constData() + mark;
    const int n = bytes.size() - mark;
    int differ = 0;
    while (differ < n && differ < again.size() && read[differ] == again[differ])
        ++differ;
    const int lone = loneSurrogate(text);
    if (differ < n || differ < again.size() || lone >= 0) {
        const QString place = differ < n || differ < again.size()
                                  ? placeOf(decode(*codec, read, differ))
                                  : placeOf(QStringView(text).left(lone));
        return fail(QStringLiteral("%1: not valid %2").arg(place, QLatin1String(codec->name())));
    }
    settings->text = text;
    settings->codec = codec;
    settings->mark = mark;
    return true;
}

QString byteOrderMark(const QByteArray &bytes, int *size)
{
    const Mark *found = markOf(bytes);
    if (size)
        *size = found ? found->bytes.size() : 0;
    return found ? QLatin1String(QTextCodec::codecForMib(found->mib)->name()) : QString();
}

bool findDocumentElement(QStringView text, int *begin, int *end, PassedOver *within)
{
    PassedOver counted;
    return ElementFinder(text, within ? *within : counted).find(begin, end);
}

const char *unmarkedWideEncoding(const QByteArray &bytes)
{
    const auto nul = [&](int i) { return i < bytes.size() && bytes[i] == '\0'; };
    if (bytes.size() >= 4 && nul(1) && nul(2) && nul(0) != nul(3))
        return "UTF-32";
    if (bytes.size() >= 2 && nul(0) != nul(1))
        return "UTF-16";
    return nullptr;
}
