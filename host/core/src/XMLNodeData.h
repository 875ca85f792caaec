#pragma once

#include "pelquora/XMLNode.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <utility>

// Freed by plain nested destruction, one level of calls per level of elements: a tree comes
// only from parseString, which nests no deeper than maxDepth.
struct XMLNode::Data
{
    QString name;
    QString text;
    QVector<std::pair<QString, QString>> attributes; // name and value, in document order
    QHash<QString, int> attributeIndex;              // the first of each name in attributes
    QVector<XMLNode> children;
};

// The core's own way to a node's data.
struct XMLNodeAccess
{
    static XMLNode wrap(std::shared_ptr<const XMLNode::Data> d)
    {
        XMLNode node;
        node.d_ = std::move(d);
        return node;
    }
    static const XMLNode::Data *data(const XMLNode &node) { return node.d_.get(); }
};
