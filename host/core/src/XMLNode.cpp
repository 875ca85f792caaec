#include "pelquora/XMLNode.h"

#include <QXmlStreamReader>
#include <utility>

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
    node.d_ = std::make_shared<const Data>();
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
    static std::shared_ptr<XMLNode::Data> read(QXmlStreamReader &xml)
    {
        auto d = std::make_shared<XMLNode::Data>();
        d->name = xml.name().toString();
        for (const QXmlStreamAttribute &a : xml.attributes())
            d->attributes.append({a.name().toString().toUtf8(), a.value().toString()});
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                d->children.append(wrap(read(xml)));
                break;
            case QXmlStreamReader::Characters:
                d->text += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                return d;
            default:
                break;
            }
        }
        return d;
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
