#include "XmlReader.h"

#include "XmlCharacters.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == 0xB7;
}

// A name without its namespace prefix, as the settings are looked up; a name that has nothing
// after the prefix stays whole.
QString localName(const QString &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 || colon + 1 == name.size() ? name : name.mid(colon + 1);
}

// The value of a digit, or -1.
int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (hex && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (hex && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Appends text with each line end, CR LF or a lone CR, made a line feed.
void appendWithLineFeeds(QStringView text, QString *out)
{
    if (!text.contains(QLatin1Char('\r'))) {
        out->append(text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r'))
            out->append(text[i]);
        else if (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n'))
            out->append(QLatin1Char('\n'));
    }
}

bool declaresNamespace(const QString &name)
{
    return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"));
}

// Where a reference's replacement goes: a value takes blanks as spaces, and neither may take
// markup.
enum class Into
{
    Text,
    Value,
};

// Reads one document in a single pass, in time linear in its length and what its entities
// expand to. It keeps the open elements on a list of its own, not on the call stack. The
// document type may declare internal entities; references to them are expanded, within a
// bound on the characters that they add to the document, and may hold no markup.
class Reader
{
public:
    explicit Reader(QStringView text)
        : s_(text), budget_(std::max<qsizetype>(0, XMLNode::maxExpandedLength - text.size()))
    {
    }

    // The document element into *root, or false with error() telling why.
    bool read(std::shared_ptr<XMLNode::Data> *root);
    QString error() const;

private:
    struct Entity
    {
        QString replacement; // as declared, with its character references replaced
        bool external = false;
        bool expanded = false;
        QString expansion; // once expanded
    };
    struct Open
    {
        XMLNode::Data *data;
        QString tag; // as written, with its prefix
    };

    bool fail(qsizetype at, const QString &why)
    {
        if (why_.isEmpty()) {
            why_ = why;
            errorAt_ = at;
        }
        return false;
    }
    bool atEnd() const { return p_ >= s_.size(); }
    bool at(const char *literal) const { return s_.mid(p_).startsWith(QLatin1String(literal)); }
    bool skipBlanks()
    {
        const qsizetype from = p_;
        while (!atEnd() && isBlank(s_[p_]))
            ++p_;
        return p_ > from;
    }
    bool expect(char c)
    {
        if (atEnd() || s_[p_] != QLatin1Char(c))
            return fail(p_, QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        ++p_;
        return true;
    }
    bool name(QString *out);
    bool skipPast(const char *end, const QString &what);
    bool skipComment();
    bool skipInstruction();
    bool misc();
    bool doctype();
    bool externalIdentifier();
    bool entityDeclaration();
    bool literal(QString *out, bool entityValue);
    bool element(std::shared_ptr<XMLNode::Data> *root);
    bool startTag(XMLNode::Data *data, QString *tag, bool *empty);
    bool attributeValue(const QString &attribute, QString *out);
    bool text(QString *out);
    bool reference(QStringView in, qsizetype *pos, QString *out, Into into, int depth);
    bool characterReference(QStringView in, qsizetype *pos, QString *out);
    bool expand(const QString &entityName, QString *out, Into into, int depth);

    QStringView s_;
    qsizetype p_ = 0;
    qsizetype start_ = 0;       // after a byte-order mark
    qsizetype budget_;          // what entities may still add
    qsizetype referenceAt_ = 0; // the reference in the document being expanded
    QHash<QString, Entity> entities_;
    QSet<QString> expanding_;
    QSet<QString> attributesSeen_;
    QString why_;
    qsizetype errorAt_ = -1;
};

bool Reader::read(std::shared_ptr<XMLNode::Data> *root)
{
    const qsizetype unheld = firstCharacterXmlCannotHold(s_);
    if (unheld < s_.size())
        return fail(unheld, QStringLiteral("a character that XML cannot hold (U+%1)")
                                .arg(QString::number(s_[unheld].unicode(), 16)
                                         .toUpper()
                                         .rightJustified(4, QLatin1Char('0'))));
    if (!atEnd() && s_[0] == QChar(0xFEFF))
        start_ = ++p_;
    if (!misc())
        return false;
    if (at("<!DOCTYPE") && (!doctype() || !misc()))
        return false;
    if (atEnd()) {
        why_ = QStringLiteral("no element found");
        return false;
    }
    if (s_[p_] != QLatin1Char('<'))
        return fail(p_, QStringLiteral("text before the element"));
    if (!element(root) || !misc())
        return false;
    if (!atEnd())
        return fail(p_, QStringLiteral("text after the element"));
    return true;
}

QString Reader::error() const
{
    if (errorAt_ < 0)
        return why_;
    qsizetype line = 1, lineStart = 0;
    for (qsizetype i = 0; i < errorAt_; ++i) {
        if (s_[i] == QLatin1Char('\n') ||
            (s_[i] == QLatin1Char('\r') &&
             (i + 1 == s_.size() || s_[i + 1] != QLatin1Char('\n')))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2: %3")
        .arg(line)
        .arg(errorAt_ - lineStart + 1)
        .arg(why_);
}

bool Reader::name(QString *out)
{
    const qsizetype from = p_;
    if (atEnd() || !isNameStart(s_[p_]))
        return fail(p_, QStringLiteral("a name expected"));
    while (!atEnd() && isNameCharacter(s_[p_]))
        ++p_;
    *out = s_.mid(from, p_ - from).toString();
    return true;
}

bool Reader::skipPast(const char *end, const QString &what)
{
    const qsizetype found = s_.indexOf(QLatin1String(end), p_);
    if (found < 0)
        return fail(p_, QStringLiteral("%1 is not closed").arg(what));
    p_ = found + qsizetype(qstrlen(end));
    return true;
}

// "<!-- text -->", where the text holds no "--" and does not end in '-'.
bool Reader::skipComment()
{
    const qsizetype from = p_ + 4;
    p_ = from;
    if (!skipPast("-->", QStringLiteral("a comment")))
        return false;
    const QStringView comment = s_.mid(from, p_ - 3 - from);
    const qsizetype dashes = comment.indexOf(QLatin1String("--"));
    if (dashes >= 0 || comment.endsWith(QLatin1Char('-')))
        return fail(dashes >= 0 ? from + dashes : p_ - 4, QStringLiteral("'--' in a comment"));
    return true;
}

// "<?target text?>"; the XML declaration, whose target is "xml", only at the very start.
bool Reader::skipInstruction()
{
    const qsizetype from = p_;
    p_ += 2;
    QString target;
    if (!name(&target))
        return false;
    if (target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 && from != start_)
        return fail(from, QStringLiteral("an XML declaration that is not at the start"));
    return skipPast("?>", QStringLiteral("a processing instruction"));
}

// Blanks, comments and processing instructions, as they may stand around the element.
bool Reader::misc()
{
    for (;;) {
        skipBlanks();
        if (at("<!--")) {
            if (!skipComment())
                return false;
        } else if (at("<?")) {
            if (!skipInstruction())
                return false;
        } else {
            return true;
        }
    }
}

// "<!DOCTYPE name (SYSTEM lit | PUBLIC lit lit)? ([ declarations ])? >". Of the declarations
// only internal general entities are kept; the others are passed over.
bool Reader::doctype()
{
    p_ += 9;
    QString ignored;
    if (!skipBlanks())
        return fail(p_, QStringLiteral("a blank expected"));
    if (!name(&ignored))
        return false;
    skipBlanks();
    if ((at("SYSTEM") || at("PUBLIC")) && !externalIdentifier())
        return false;
    if (!atEnd() && s_[p_] == QLatin1Char('[')) {
        ++p_;
        for (;;) {
            if (!misc())
                return false;
            if (atEnd())
                return fail(p_, QStringLiteral("the document type is not closed"));
            if (s_[p_] == QLatin1Char(']'))
                break;
            if (at("<!ENTITY")) {
                if (!entityDeclaration())
                    return false;
            } else if (at("<!")) {
                // An element, attribute list or notation declaration, up to its '>'.
                QChar quote;
                for (p_ += 2; !atEnd() && (!quote.isNull() || s_[p_] != QLatin1Char('>')); ++p_) {
                    if (s_[p_] == quote)
                        quote = QChar();
                    else if (quote.isNull() &&
                             (s_[p_] == QLatin1Char('\'') || s_[p_] == QLatin1Char('"')))
                        quote = s_[p_];
                }
                if (!expect('>'))
                    return false;
            } else if (s_[p_] == QLatin1Char('%')) {
                ++p_;
                if (!name(&ignored) || !expect(';'))
                    return false;
            } else {
                return fail(p_, QStringLiteral("unexpected text in the document type"));
            }
        }
        ++p_;
        skipBlanks();
    }
    return expect('>');
}

// "SYSTEM lit" or "PUBLIC lit lit", and the blanks after it; what it names is not read.
bool Reader::externalIdentifier()
{
    const bool isPublic = at("PUBLIC");
    p_ += 6;
    QString ignored;
    skipBlanks();
    if (!literal(&ignored, false))
        return false;
    if (isPublic) {
        skipBlanks();
        if (!literal(&ignored, false))
            return false;
    }
    skipBlanks();
    return true;
}

bool Reader::entityDeclaration()
{
    p_ += 8;
    if (!skipBlanks())
        return fail(p_, QStringLiteral("a blank expected"));
    const bool parameter = !atEnd() && s_[p_] == QLatin1Char('%');
    if (parameter) {
        ++p_;
        skipBlanks();
    }
    QString entityName, ignored;
    if (!name(&entityName))
        return false;
    skipBlanks();
    Entity entity;
    if (at("SYSTEM") || at("PUBLIC")) {
        entity.external = true;
        if (!externalIdentifier())
            return false;
        if (at("NDATA")) {
            p_ += 5;
            skipBlanks();
            if (!name(&ignored))
                return false;
        }
    } else if (!literal(&entity.replacement, true)) {
        return false;
    }
    skipBlanks();
    if (!expect('>'))
        return false;
    // The first declaration of a name holds; the predefined entities keep their meaning.
    if (!parameter && !entities_.contains(entityName))
        entities_.insert(entityName, entity);
    return true;
}

// A quoted literal. In an entity's value, character references are replaced now and entity
// references are kept for when the entity is used.
bool Reader::literal(QString *out, bool entityValue)
{
    if (atEnd() || (s_[p_] != QLatin1Char('\'') && s_[p_] != QLatin1Char('"')))
        return fail(p_, QStringLiteral("a quoted text expected"));
    const QChar quote = s_[p_++];
    out->clear();
    for (;;) {
        if (atEnd())
            return fail(p_, QStringLiteral("a quoted text is not closed"));
        const QChar c = s_[p_];
        if (c == quote) {
            ++p_;
            return true;
        }
        if (entityValue && c == QLatin1Char('%'))
            return fail(p_, QStringLiteral("a parameter entity in an entity's value"));
        if (entityValue && at("&#")) {
            if (!characterReference(s_, &p_, out))
                return false;
        } else if (c == QLatin1Char('\r')) {
            out->append(QLatin1Char('\n'));
            if (++p_ < s_.size() && s_[p_] == QLatin1Char('\n'))
                ++p_;
        } else {
            out->append(c);
            ++p_;
        }
    }
}

// The element that starts here, with everything inside it.
bool Reader::element(std::shared_ptr<XMLNode::Data> *root)
{
    *root = std::make_shared<XMLNode::Data>();
    std::vector<Open> open(1, Open{root->get(), QString()});
    bool empty = false;
    if (!startTag(root->get(), &open.back().tag, &empty))
        return false;
    if (empty)
        return true;
    while (!open.empty()) {
        if (atEnd())
            return fail(p_, QStringLiteral("the element <%1> is not closed").arg(open.back().tag));
        XMLNode::Data &current = *open.back().data;
        if (s_[p_] == QLatin1Char('&')) {
            referenceAt_ = p_;
            if (!reference(s_, &p_, &current.text, Into::Text, 0))
                return false;
        } else if (s_[p_] != QLatin1Char('<')) {
            if (!text(&current.text))
                return false;
        } else if (at("</")) {
            const qsizetype tagAt = p_;
            p_ += 2;
            QString tag;
            if (!name(&tag))
                return false;
            if (tag != open.back().tag)
                return fail(tagAt, QStringLiteral("</%1> closes <%2>").arg(tag, open.back().tag));
            skipBlanks();
            if (!expect('>'))
                return false;
            open.pop_back();
        } else if (at("<!--")) {
            if (!skipComment())
                return false;
        } else if (at("<![CDATA[")) {
            const qsizetype from = p_ + 9;
            p_ = from;
            if (!skipPast("]]>", QStringLiteral("a CDATA section")))
                return false;
            appendWithLineFeeds(s_.mid(from, p_ - 3 - from), &current.text);
        } else if (at("<?")) {
            if (!skipInstruction())
                return false;
        } else if (at("<!")) {
            return fail(p_, QStringLiteral("a declaration inside the element"));
        } else {
            if (open.size() == std::size_t(XMLNode::maxDepth))
                return fail(
                    p_,
                    QStringLiteral("elements nested deeper than %1 levels").arg(XMLNode::maxDepth));
            auto child = std::make_shared<XMLNode::Data>();
            QString tag;
            if (!startTag(child.get(), &tag, &empty))
                return false;
            current.children.append(XMLNodeAccess::wrap(child));
            if (!empty)
                open.push_back(Open{child.get(), tag});
        }
    }
    return true;
}

// "<name attributes>" or "<name attributes/>". A name given twice is found through a hash of
// the names read so far, so that an element of many attributes takes time in proportion.
bool Reader::startTag(XMLNode::Data *data, QString *tag, bool *empty)
{
    ++p_;
    if (!name(tag))
        return false;
    data->name = localName(*tag);
    attributesSeen_.clear();
    for (;;) {
        const bool blank = skipBlanks();
        if (at("/>")) {
            p_ += 2;
            *empty = true;
            return true;
        }
        if (at(">")) {
            ++p_;
            *empty = false;
            return true;
        }
        if (atEnd())
            return fail(p_, QStringLiteral("the tag <%1 is not closed").arg(*tag));
        if (!blank)
            return fail(p_, QStringLiteral("a blank, '>' or '/>' expected"));
        const qsizetype attributeAt = p_;
        QString attribute, value;
        if (!name(&attribute))
            return false;
        skipBlanks();
        if (!expect('='))
            return false;
        skipBlanks();
        if (!attributeValue(attribute, &value))
            return false;
        if (attributesSeen_.contains(attribute))
            return fail(attributeAt,
                        QStringLiteral("the attribute '%1' is given twice").arg(attribute));
        attributesSeen_.insert(attribute);
        if (declaresNamespace(attribute))
            continue;
        const QString local = localName(attribute);
        if (!data->attributeIndex.contains(local))
            data->attributeIndex.insert(local, data->attributes.size());
        data->attributes.append({local, value});
    }
}

// A quoted value: blanks become spaces, references are replaced.
bool Reader::attributeValue(const QString &attribute, QString *out)
{
    if (atEnd() || (s_[p_] != QLatin1Char('\'') && s_[p_] != QLatin1Char('"')))
        return fail(p_, QStringLiteral("a quoted value expected"));
    const QChar quote = s_[p_++];
    for (;;) {
        if (atEnd())
            return fail(p_, QStringLiteral("the value of '%1' is not closed").arg(attribute));
        const QChar c = s_[p_];
        if (c == quote) {
            ++p_;
            return true;
        }
        if (c == QLatin1Char('<'))
            return fail(p_, QStringLiteral("'<' in the value of '%1'").arg(attribute));
        if (c == QLatin1Char('&')) {
            referenceAt_ = p_;
            if (!reference(s_, &p_, out, Into::Value, 0))
                return false;
            continue;
        }
        const qsizetype from = p_;
        while (p_ < s_.size() && !isBlank(s_[p_]) && s_[p_] != quote &&
               s_[p_] != QLatin1Char('<') && s_[p_] != QLatin1Char('&'))
            ++p_;
        out->append(s_.mid(from, p_ - from));
        if (p_ < s_.size() && isBlank(s_[p_])) {
            // A line end of two characters is one.
            if (s_[p_] == QLatin1Char('\r') && p_ + 1 < s_.size() &&
                s_[p_ + 1] == QLatin1Char('\n'))
                ++p_;
            out->append(QLatin1Char(' '));
            ++p_;
        }
    }
}

// Character data up to the next markup or reference, its line ends made line feeds.
bool Reader::text(QString *out)
{
    const qsizetype from = p_;
    while (!atEnd() && s_[p_] != QLatin1Char('<') && s_[p_] != QLatin1Char('&')) {
        if (s_[p_] == QLatin1Char(']') && at("]]>"))
            return fail(p_, QStringLiteral("']]>' in text"));
        ++p_;
    }
    appendWithLineFeeds(s_.mid(from, p_ - from), out);
    return true;
}

// The reference at *pos of in, replaced into out.
bool Reader::reference(QStringView in, qsizetype *pos, QString *out, Into into, int depth)
{
    if (in.mid(*pos).startsWith(QLatin1String("&#")))
        return characterReference(in, pos, out);
    qsizetype p = *pos + 1;
    const qsizetype from = p;
    while (p < in.size() && isNameCharacter(in[p]))
        ++p;
    if (p == from || !isNameStart(in[from]) || p == in.size() || in[p] != QLatin1Char(';'))
        return fail(referenceAt_, QStringLiteral("'&' that begins no reference"));
    const QString entityName = in.mid(from, p - from).toString();
    *pos = p + 1;
    static const struct
    {
        const char *name;
        char c;
    } predefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto &entity : predefined) {
        if (entityName == QLatin1String(entity.name)) {
            out->append(QLatin1Char(entity.c));
            return true;
        }
    }
    return expand(entityName, out, into, depth);
}

bool Reader::characterReference(QStringView in, qsizetype *pos, QString *out)
{
    qsizetype p = *pos + 2;
    const bool hex = p < in.size() && in[p] == QLatin1Char('x');
    if (hex)
        ++p;
    const qsizetype from = p;
    char32_t code = 0;
    for (int digit; p < in.size() && (digit = digitValue(in[p], hex)) >= 0; ++p) {
        if (code <= 0x10FFFF)
            code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    const bool valid = p > from && p < in.size() && in[p] == QLatin1Char(';') && code <= 0x10FFFF &&
                       (code < 0xD800 || code >= 0xE000);
    const QString character = valid ? QString::fromUcs4(&code, 1) : QString();
    if (!valid || firstCharacterXmlCannotHold(character) < character.size())
        return fail(in.data() == s_.data() ? *pos : referenceAt_,
                    QStringLiteral("a character reference to no character that XML can hold"));
    out->append(character);
    *pos = p + 1;
    return true;
}

// The replacement text of the entity, its own references replaced in turn. An entity is
// expanded once, on its first use, and its expansion kept: each use counts against the bound
// as one more than the characters it adds, nested uses included, so that the expansions kept
// are bounded too, and many references to an entity that expands to nothing cost no more than
// their own text.
bool Reader::expand(const QString &entityName, QString *out, Into into, int depth)
{
    auto found = entities_.find(entityName);
    if (found == entities_.end())
        return fail(referenceAt_,
                    QStringLiteral("the entity '%1' is not declared").arg(entityName));
    if (found->external)
        return fail(referenceAt_,
                    QStringLiteral("the entity '%1' is external, and is not read").arg(entityName));
    if (!found->expanded) {
        if (expanding_.contains(entityName))
            return fail(referenceAt_,
                        QStringLiteral("the entity '%1' refers to itself").arg(entityName));
        if (depth == XMLNode::maxDepth)
            return fail(referenceAt_,
                        QStringLiteral("the entities nest deeper than %1").arg(XMLNode::maxDepth));
        expanding_.insert(entityName);
        const QStringView replacement = found->replacement;
        QString expansion;
        for (qsizetype p = 0; p < replacement.size();) {
            if (replacement[p] == QLatin1Char('<'))
                return fail(referenceAt_,
                            QStringLiteral("the entity '%1' holds markup").arg(entityName));
            if (replacement[p] == QLatin1Char('&')) {
                if (!reference(replacement, &p, &expansion, Into::Text, depth + 1))
                    return false;
                continue;
            }
            const qsizetype from = p;
            while (p < replacement.size() && replacement[p] != QLatin1Char('<') &&
                   replacement[p] != QLatin1Char('&'))
                ++p;
            expansion.append(replacement.mid(from, p - from));
        }
        expanding_.remove(entityName);
        // No entity is declared while one expands: found still points at it.
        found->expansion = std::move(expansion);
        found->expanded = true;
    }
    const QString &expansion = found->expansion;
    budget_ -= 1 + expansion.size();
    if (budget_ < 0)
        return fail(referenceAt_, QStringLiteral("the entities expand to more than %1 MiB, which "
                                                 "a settings file cannot hold")
                                      .arg(XMLNode::maxExpandedLength >> 20));
    if (into == Into::Text) {
        out->append(expansion);
    } else {
        for (QChar c : expansion)
            out->append(isBlank(c) ? QChar(QLatin1Char(' ')) : c);
    }
    return true;
}

} // namespace

std::shared_ptr<XMLNode::Data> readXmlDocument(QStringView text, QString *error)
{
    Reader reader(text);
    std::shared_ptr<XMLNode::Data> root;
    if (reader.read(&root))
        return root;
    if (error)
        *error = reader.error();
    return nullptr;
}
