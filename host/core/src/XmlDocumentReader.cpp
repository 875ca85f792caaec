#include "XmlDocumentReader.h"

#include "EntityBudget.h"
#include "ExpatParser.h"
#include "XmlCharacters.h"

#include <pelquora/MessageQuotes.h>

#include <QHash>
#include <vector>

namespace {

// Appends text in UTF-8, as expat gives it, which is valid: a leading U+FEFF is a character
// like any other.
void appendUtf8(const char *utf8, int n, QString *out)
{
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    // Text that comes in many parts grows as appending makes it grow.
    if (out->isEmpty() && n > 0)
        out->reserve(n);
    for (int i = 0; i < n;) {
        char32_t c = s[i];
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (more > 0)
            c &= 0x3F >> more;
        for (++i; more > 0; --more, ++i)
            c = (c << 6) | (s[i] & 0x3F);
        if (c < 0x10000) {
            out->append(QChar(char16_t(c)));
        } else {
            out->append(QChar(QChar::highSurrogate(c)));
            out->append(QChar(QChar::lowSurrogate(c)));
        }
    }
}

QString fromUtf8(const char *utf8)
{
    QString text;
    appendUtf8(utf8, int(qstrlen(utf8)), &text);
    return text;
}

bool declaresNamespace(const QString &name)
{
    return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"));
}

// "line L, column C", as the reader's messages name a place.
QString placeText(qint64 line, qint64 column)
{
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Where a character of the text stands, as expat counts: a line ends in LF, CR or CR LF, and a
// column is a character, whatever its length in UTF-16.
QString placeOf(QStringView text, qsizetype at)
{
    qint64 line = 1, column = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') &&
             (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')))) {
            ++line;
            column = 1;
        } else if (!text[i].isLowSurrogate()) {
            ++column;
        }
    }
    return placeText(line, column);
}

// The most attributes that the attribute lists of a document may declare: expat takes the time
// of their number squared to declare them, and a settings element has a few.
constexpr int kMaxDeclaredAttributes = 10000;

// The characters of UTF-16 that the UTF-8 text makes: one for each byte that begins a
// character, and one more for each character beyond U+FFFF.
qint64 utf16Length(const char *utf8)
{
    qint64 n = 0;
    for (const auto *s = reinterpret_cast<const unsigned char *>(utf8); *s; ++s)
        n += ((*s & 0xC0) != 0x80) + (*s >= 0xF0);
    return n;
}

// Builds the element tree from what expat reads, and refuses what a settings file may not
// hold though expat takes it: elements nested deeper than maxDepth, entities that expand or
// nest too far, defaults of attribute lists that add more than entities may, attribute lists
// of more than kMaxDeclaredAttributes attributes, parameter entities, references that only the
// declarations expat does not read could declare, a name that begins with its colon, and two
// attributes whose names are one without their prefixes. Names are taken without their prefixes,
// and held once for all the elements and attributes that bear them, but for the names of a document
// of very many.
class Reader : public ExpatParser::Events
{
public:
    explicit Reader(QStringView text) : text_(text), parser_(*this), entities_(text) {}

    std::shared_ptr<XMLNode::Data> read(QString *error);

private:
    void startElement(const char *name, const char **attributes, int given) override;
    // Expat may still end the element whose start failed.
    void endElement() override
    {
        if (!failed() && !open_.empty())
            open_.pop_back();
    }
    void characters(const char *text, int n) override;
    void endDoctype() override;
    void entityDeclared(const char *name, bool parameter, const char *value, int n,
                        const char *systemId) override;
    void notStandalone() override;
    void externalEntity(const char *systemId) override;
    void skippedEntity(const char *name) override;
    void attributeDeclared() override;

    void fail(const QString &why, qsizetype at = -1);
    bool failed() const { return !why_.isEmpty(); }
    // The name without its prefix, held once among the first kNamesHeld names; empty, and the
    // read failed, when it begins with its colon.
    static constexpr int kNamesHeld = 4096;
    QString localName(const QString &name);
    QString expatFailure() const;

    QStringView text_;
    ExpatParser parser_;
    EntityBudget entities_;
    std::shared_ptr<XMLNode::Data> root_;
    std::vector<XMLNode::Data *> open_;
    bool unreadDeclarations_ = false;
    qint64 defaulted_ = 0; // characters that the attribute lists' defaults have added
    int declaredAttributes_ = 0;
    QHash<QString, QString> externals_; // the first external entity of each system identifier
    QHash<QString, QString> names_;     // a name as read, and without its prefix
    QString why_, place_;
};

std::shared_ptr<XMLNode::Data> Reader::read(QString *error)
{
    const qsizetype unheld = firstCharacterXmlCannotHold(text_);
    if (unheld < text_.size())
        fail(QStringLiteral("a character that XML cannot hold (U+%1)")
                 .arg(QString::number(text_[unheld].unicode(), 16)
                          .toUpper()
                          .rightJustified(4, QLatin1Char('0'))),
             unheld);
    else if (parser_.parse(text_))
        return root_;
    if (error) {
        const QString why = failed() ? why_ : expatFailure();
        *error = QStringLiteral("%1: %2").arg(
            failed() ? place_ : placeText(parser_.line(), parser_.column()), why);
    }
    return nullptr;
}

// Expat's failure, in the words of the reader where it has them.
QString Reader::expatFailure() const
{
    switch (parser_.failure()) {
    case ExpatParser::Failure::TextAfterElement:
        return QStringLiteral("text after the element");
    case ExpatParser::Failure::DuplicateAttribute: {
        // Expat stands at the name given the second time, when it is in the document's text.
        const qsizetype from = parser_.offset();
        qsizetype end = from;
        while (end < text_.size() && text_[end] != QLatin1Char('=') && !text_[end].isSpace() &&
               text_[end] != QLatin1Char('&'))
            ++end;
        if (end > from && end < text_.size())
            return QStringLiteral("the attribute '%1' is given twice")
                .arg(quotedExcerpt(text_.mid(from, end - from)));
        break;
    }
    default:
        break;
    }
    return parser_.error();
}

void Reader::fail(const QString &why, qsizetype at)
{
    if (failed())
        return;
    why_ = why;
    place_ = at >= 0 ? placeOf(text_, at) : placeText(parser_.line(), parser_.column());
    parser_.stop();
}

QString Reader::localName(const QString &name)
{
    const auto found = names_.constFind(name);
    if (found != names_.constEnd())
        return *found;
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon == 0) {
        fail(QStringLiteral("the name '%1' begins with a colon").arg(quotedExcerpt(name)));
        return QString();
    }
    const QString local = colon < 0 || colon + 1 == name.size() ? name : name.mid(colon + 1);
    if (names_.size() < kNamesHeld)
        names_.insert(name, local);
    return local;
}

void Reader::startElement(const char *name, const char **attributes, int given)
{
    if (failed())
        return;
    if (open_.size() == std::size_t(XMLNode::maxDepth))
        return fail(QStringLiteral("elements nested deeper than %1 levels").arg(XMLNode::maxDepth));
    // Each element holds a copy of the defaults that it takes: they add to the document as its
    // entities do, and within the same bound.
    for (const char **a = attributes + given; *a; a += 2)
        defaulted_ += utf16Length(a[1]);
    if (defaulted_ > XMLNode::maxExpandedLength - text_.size())
        return fail(QStringLiteral("the defaults of the attribute lists add more than %1 MiB, "
                                   "which a settings file cannot hold")
                        .arg(XMLNode::maxExpandedLength >> 20));
    XMLNode::Data element;
    element.name = localName(fromUtf8(name));
    for (const char **a = attributes; *a && !failed(); a += 2) {
        const QString given = fromUtf8(a[0]);
        if (declaresNamespace(given))
            continue;
        const QString local = localName(given);
        if (!element.attributes) {
            element.attributes = std::make_unique<XMLNode::Data::Attributes>();
            int n = 0;
            while (a[2 * n])
                ++n;
            element.attributes->list.reserve(n);
        }
        XMLNode::Data::Attributes &held = *element.attributes;
        if (held.find(local) >= 0)
            return fail(
                QStringLiteral("the attribute '%1' is given twice").arg(quotedExcerpt(local)));
        QString value;
        appendUtf8(a[1], int(qstrlen(a[1])), &value);
        held.append(local, value);
    }
    if (failed())
        return;
    if (open_.empty()) {
        root_ = std::make_shared<XMLNode::Data>(std::move(element));
        open_.push_back(root_.get());
        return;
    }
    // The parent's children do not move while one of them is open.
    auto &children = open_.back()->children;
    if (!children)
        children = std::make_unique<std::vector<XMLNode::Data>>();
    children->push_back(std::move(element));
    open_.push_back(&children->back());
}

void Reader::characters(const char *text, int n)
{
    if (!failed() && !open_.empty())
        appendUtf8(text, n, &open_.back()->text);
}

void Reader::entityDeclared(const char *name, bool parameter, const char *value, int n,
                            const char *systemId)
{
    if (failed())
        return;
    const QString entity = fromUtf8(name);
    if (parameter)
        return fail(QStringLiteral("the parameter entity '%1', which a settings file cannot use")
                        .arg(quotedExcerpt(entity)));
    if (!value) {
        const QString system = systemId ? fromUtf8(systemId) : QString();
        if (!externals_.contains(system))
            externals_.insert(system, entity);
        entities_.declareExternal(entity);
        return;
    }
    QString replacement, why;
    appendUtf8(value, n, &replacement);
    if (!entities_.declare(entity, replacement, &why))
        fail(why, entities_.placeOfRefusal());
}

// An external subset, or a reference to a parameter entity, is not read, as XML allows; but
// then expat passes over a reference to an entity that the document does not declare, in a
// value with no trace.
void Reader::notStandalone()
{
    unreadDeclarations_ = true;
}

void Reader::endDoctype()
{
    QString name;
    const qsizetype at = unreadDeclarations_ ? entities_.firstUndeclaredReference(&name) : -1;
    if (at >= 0)
        fail(QStringLiteral("the entity '%1' is not declared in the document, whose other "
                            "declarations are not read")
                 .arg(quotedExcerpt(name)),
             at);
}

void Reader::externalEntity(const char *systemId)
{
    fail(QStringLiteral("the entity '%1' is external, and is not read")
             .arg(quotedExcerpt(externals_.value(fromUtf8(systemId)))));
}

void Reader::attributeDeclared()
{
    if (!failed() && ++declaredAttributes_ > kMaxDeclaredAttributes)
        fail(QStringLiteral("the attribute lists declare more than %1 attributes, more than a "
                            "settings file needs")
                 .arg(kMaxDeclaredAttributes));
}

void Reader::skippedEntity(const char *name)
{
    fail(QStringLiteral("the entity '%1' is not declared").arg(quotedExcerpt(fromUtf8(name))));
}

} // namespace

std::shared_ptr<XMLNode::Data> readXmlDocument(QStringView text, QString *error)
{
    return Reader(text).read(error);
}
