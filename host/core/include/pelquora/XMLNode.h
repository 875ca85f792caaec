#pragma once

#include "Export.h"

#include <QString>
#include <QVector>
#include <memory>

// One parsed element of a saved document: its name, attributes, child elements and text.
// Copies share the parsed data, which is never changed after parsing.
class PELQUORACORE_EXPORT XMLNode
{
public:
    XMLNode();

    // The deepest nesting of elements that parseString accepts, the document element
    // counting as one: far beyond any settings element, and a bound on what a hostile
    // file can make the reader hold. It bounds the nesting of entity references too.
    static constexpr int maxDepth = 256;
    // The most characters that a document may hold with its entity references expanded: as
    // many as the largest settings file holds. Each reference counts one more.
    static constexpr qsizetype maxExpandedLength = qsizetype(64) << 20;

    // An element without attributes or children.
    static XMLNode emptyNode();
    // The document element of text, read by expat in time linear in its length and what
    // its entities expand to. The document type may declare internal general entities and
    // attribute lists, whose defaults count as given and whose types other than CDATA
    // collapse the blanks of a value; an external subset and parameter entities' references
    // are passed over unread. On text that is not well-formed XML, elements nested deeper
    // than maxDepth, entities expanding beyond maxExpandedLength or nesting deeper than
    // maxDepth, a parameter entity declared, an external entity used, or a reference that
    // only the declarations not read could declare, the result is empty and error, when
    // given, holds the reason with its line and column. Names are taken without their
    // namespace prefix, so that two attributes whose names are one without it, or a name that
    // begins with its colon, are refused; namespace declarations are no attributes.
    static XMLNode parseString(const QString &text, QString *error = nullptr);

    bool isEmpty() const;
    QString name() const;
    QString text() const;
    int nChildNode() const;
    XMLNode getChildNode(int i) const;

    // The attribute's value as NUL-terminated UTF-16, valid while this node or a copy of
    // it lives; defaultValue when the attribute is absent. A present, empty attribute
    // gives the empty text. Found by a hash of the names, and noted by a SettingsReads
    // record.
    const char16_t *getAttribute(const char *name, const char16_t *defaultValue = nullptr) const;

    struct Data;

private:
    friend struct XMLNodeAccess;
    std::shared_ptr<const Data> d_;
};
