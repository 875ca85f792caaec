/*
 * Gives read access to a parsed element tree through handles that share its ownership. A handle
 * without data answers like an empty element, and getAttribute() reports its look-ups to the
 * thread's settings record.
 */
#include "pelquora/XMLNode.h"

#include "SettingsReadsHooks.h"
#include "XMLNodeData.h"
#include "XmlDocumentReader.h"

#include <utility>

XMLNode::XMLNode() = default;

XMLNode XMLNode::emptyNode()
{
    XMLNode node;
    // Unlike a default-made node, this one has data, so its look-ups are noted.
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
    return !d_ || (d_->name.isEmpty() && !d_->attributes && !d_->children);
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
    return d_ ? int(d_->childList().size()) : 0;
}

XMLNode XMLNode::getChildNode(int i) const
{
    // Also covers a handle without data, whose count is 0.
    if (i < 0 || i >= nChildNode())
        return XMLNode();
    // The child shares the ownership of the whole tree.
    return XMLNodeAccess::wrap(std::shared_ptr<const Data>(d_, &d_->childList()[std::size_t(i)]));
}

const char16_t *XMLNode::getAttribute(const char *name, const char16_t *defaultValue) const
{
    const char16_t *value = defaultValue;
    if (d_) {
        const QString key = QString::fromUtf8(name);
        if (const Data::Attributes *attributes = d_->attributes.get()) {
            const int found = attributes->find(key);
            // The pointer leads into the tree's own string, valid only while some handle keeps the
            // tree alive.
            if (found >= 0)
                value = reinterpret_cast<const char16_t *>(attributes->list[found].second.utf16());
        }
        // Noted even when the attribute is absent and value is the default.
        noteAttributeRead(d_.get(), key, value);
    }
    return value;
}
