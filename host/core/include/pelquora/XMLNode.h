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
    // The document element of text, read in time linear in its length. The document type
    // may declare internal entities, whose values hold no markup. On malformed text,
    // anything but comments and processing instructions after the element, elements nested
    // deeper than maxDepth or entities expanding beyond maxExpandedLength, the result is
    // empty and error, when given, holds the reason with its line and column. Names are
    // taken without their namespace prefix, and namespace declarations are no attributes.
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
