#include "pelquora/XMLNode.h"

#include <QXmlStreamReader>
#include <utility>
#include <vector>

// Freed by plain nested destruction, one level of calls per level of elements: a tree comes
// only from parseString, which nests no deeper than maxDepth.
struct XMLNode::Data
{
    QString name;
    QString text;
    QVector<std::pair<QByteArray, QString>> attributes;
    QVector<XMLNode> children;
};

XMLNode::XMLNode() = default;

XMLNode XMLNode::emptyNode()
{
    XMLNode node;
    node.d_ = std::make_shared<Data>();
    return node;
}

// Defined here to reach the private data.
struct XMLNodeBuilder
{
    static XMLNode wrap(std::shared_ptr<const XMLNode::Data> d)
    {
        XMLNode node;
        node.d_ = std::move(d);
        return node;
    }
    static std::shared_ptr<XMLNode::Data> startElement(const QXmlStreamReader &xml)
    {
        auto d = std::make_shared<XMLNode::Data>();
        d->name = xml.name().toString();
        for (const QXmlStreamAttribute &a : xml.attributes())
            d->attributes.append({a.name().toString().toUtf8(), a.value().toString()});
        return d;
    }
    static XMLNode::Data *addChild(XMLNode::Data &parent, const QXmlStreamReader &xml)
    {
        std::shared_ptr<XMLNode::Data> child = startElement(xml);
        parent.children.append(wrap(child));
        return child.get();
    }
    // The element whose start tag the reader has just read, with everything inside it.
    // The open elements are kept on a list of their own, not on the call stack.
    static std::shared_ptr<XMLNode::Data> read(QXmlStreamReader &xml)
    {
        std::shared_ptr<XMLNode::Data> root = startElement(xml);
        std::vector<XMLNode::Data *> open{root.get()};
        while (!open.empty() && !xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (open.size() == std::size_t(XMLNode::maxDepth))
                    xml.raiseError(QStringLiteral("elements nested deeper than %1 levels")
                                       .arg(XMLNode::maxDepth));
                else
                    open.push_back(addChild(*open.back(), xml));
                break;
            case QXmlStreamReader::Characters:
                open.back()->text += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            default:
                break;
            }
        }
        return root;
    }
};

XMLNode XMLNode::parseString(const QString &text, QString *error)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    std::shared_ptr<Data> root;
    if (xml.isStartElement())
        root = XMLNodeBuilder::read(xml);
    // Whatever follows the element must still be well formed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() || !root) {
        if (error) {
            *error = xml.hasError() ? QStringLiteral("line %1, column %2: %3")
                                          .arg(xml.lineNumber())
                                          .arg(xml.columnNumber())
                                          .arg(xml.errorString())
                                    : QStringLiteral("no element found");
        }
        return XMLNode();
    }
    return XMLNodeBuilder::wrap(std::move(root));
}

bool XMLNode::isEmpty() const
{
    return !d_ || (d_->name.isEmpty() && d_->attributes.isEmpty() && d_->children.isEmpty());
}

QString XMLNode::name() const
{
    return d_ ? d_->name : QString();
}

QString XMLNode::text() const
{
    return d_ ? d_->text : QString();
}

int XMLNode::nChildNode() const
{
    return d_ ? d_->children.size() : 0;
}

XMLNode XMLNode::getChildNode(int i) const
{
    return d_ && i >= 0 && i < d_->children.size() ? d_->children[i] : XMLNode();
}

const char16_t *XMLNode::getAttribute(const char *name, const char16_t *defaultValue) const
{
    if (d_) {
        for (const auto &a : d_->attributes) {
            if (a.first == name)
                return reinterpret_cast<const char16_t *>(a.second.utf16());
        }
    }
    return defaultValue;
}
