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
    // file can make the reader hold.
    static constexpr int maxDepth = 256;

    // An element without attributes or children.
    static XMLNode emptyNode();
    // The document element of text. On malformed text, or elements nested deeper than
    // maxDepth, the result is empty and error, when given, holds the reason with its line
    // and column.
    static XMLNode parseString(const QString &text, QString *error = nullptr);

    bool isEmpty() const;
    QString name() const;
    QString text() const;
    int nChildNode() const;
    XMLNode getChildNode(int i) const;

    // The attribute's value as NUL-terminated UTF-16, valid while this node or a copy of
    // it lives; defaultValue when the attribute is absent. A present, empty attribute
    // gives the empty text.
    const char16_t *getAttribute(const char *name, const char16_t *defaultValue = nullptr) const;

    struct Data;

private:
    friend struct XMLNodeBuilder;
    std::shared_ptr<const Data> d_;
};
