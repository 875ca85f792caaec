#pragma once

#include "pelquora/XMLNode.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <utility>
#include <vector>

// An element, held in its parent's list of children, and freed by plain nested destruction,
// one level of calls per level of elements: a tree comes only from parseString, which nests no
// deeper than maxDepth. An element without attributes or children takes 32 bytes in that
// list, and no more: the reader shares each name among the elements and attributes that bear
// it, and what an element lacks is no allocation.
struct XMLNode::Data
{
    struct Attributes
    {
        // Fewer attributes than this are found by a look along the list.
        static constexpr int indexedFrom = 16;

        QVector<std::pair<QString, QString>> list; // name and value, in document order
        QHash<QString, int> index; // the first of each name in list, from indexedFrom on

        // Where the first attribute of the name is in list, or -1.
        int find(const QString &name) const
        {
            if (list.size() >= indexedFrom)
                return index.value(name, -1);
            for (int i = 0; i < list.size(); ++i) {
                if (list[i].first == name)
                    return i;
            }
            return -1;
        }
        void append(const QString &name, const QString &value)
        {
            list.append({name, value});
            if (list.size() == indexedFrom) {
                for (int i = indexedFrom - 1; i >= 0; --i)
                    index.insert(list[i].first, i);
            } else if (list.size() > indexedFrom && !index.contains(name)) {
                index.insert(name, list.size() - 1);
            }
        }
    };

    QString name;
    QString text;
    std::unique_ptr<Attributes> attributes;      // null without attributes
    std::unique_ptr<std::vector<Data>> children; // null without children

    // The attributes, in document order, and the children; empty when there are none.
    const QVector<std::pair<QString, QString>> &attributeList() const
    {
        static const QVector<std::pair<QString, QString>> none;
        return attributes ? attributes->list : none;
    }
    const std::vector<Data> &childList() const
    {
        static const std::vector<Data> none;
        return children ? *children : none;
    }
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
