#include "pelquora/XMLNode.h"

#include "SettingsReadsHooks.h"
#include "XMLNodeData.h"
#include "XmlDocumentReader.h"

#include <utility>

XMLNode::XMLNode() = default;

XMLNode XMLNode::emptyNode()
{
    XMLNode node;
    node.d_ = std::make_shared<Data>();
    return node;
}

XMLNode XMLNode::parseString(const QString &text, QString *error)
{
    std::shared_ptr<Data> root = readXmlDocument(text, error);
    return root ? XMLNodeAccess::wrap(std::move(root)) : XMLNode();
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
    const char16_t *value = defaultValue;
    if (d_) {
        const QString key = QString::fromUtf8(name);
        const auto found = d_->attributeIndex.constFind(key);
        if (found != d_->attributeIndex.constEnd())
            value = reinterpret_cast<const char16_t *>(d_->attributes[*found].second.utf16());
        noteAttributeRead(d_.get(), key, value);
    }
    return value;
}
