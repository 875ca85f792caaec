#include "pelquora/SettingsReads.h"

#include "SettingsReadsHooks.h"
#include "XMLNodeData.h"
#include "pelquora/MessageQuotes.h"

#include <QHash>
#include <QSet>
#include <vector>

struct SettingsReads::Reads
{
    struct Attribute
    {
        const void *node;
        QString name;
        const char16_t *value;
    };
    struct UnreadValue
    {
        QString value; // as the warning quotes it
        SettingKind kind;
        QString defaultText;
    };
    std::vector<Attribute> attributes;
    std::vector<std::pair<const void *, QString>> children;
    // By node, then by attribute name: the first value of the name that was not read.
    QHash<const void *, QHash<QString, UnreadValue>> unreadValues;
};

namespace {

thread_local SettingsReads::Reads *current = nullptr;

QString whatItIsNot(SettingKind kind)
{
    switch (kind) {
    case SettingKind::WholeNumber:
        return QStringLiteral("is not a whole number");
    case SettingKind::Number:
        return QStringLiteral("is not a number");
    case SettingKind::Flag:
        break;
    }
    return QStringLiteral("is not a flag (1 or 0)");
}

} // namespace

void noteAttributeRead(const void *node, const QString &name, const char16_t *value)
{
    if (current)
        current->attributes.push_back({node, name, value});
}

void noteChildrenRead(const void *node, const QString &name)
{
    if (current)
        current->children.emplace_back(node, name);
}

void noteUnreadValue(const char16_t *value, SettingKind kind, const QString &defaultText)
{
    if (!current || !value)
        return;
    // The value a converter is given is the one just looked for; the latest look-up of that
    // value names it, as two empty values may share their text.
    const auto &attributes = current->attributes;
    for (auto a = attributes.rbegin(); a != attributes.rend(); ++a) {
        if (a->value == value) {
            auto &unread = current->unreadValues[a->node];
            if (!unread.contains(a->name))
                unread.insert(a->name, {quotedExcerpt(QStringView(value)), kind, defaultText});
            return;
        }
    }
}

SettingsReads::SettingsReads() : reads_(std::make_unique<Reads>()), outer_(current)
{
    current = reads_.get();
}

SettingsReads::~SettingsReads()
{
    current = outer_;
}

QStringList SettingsReads::warnings(const QString &action, const XMLNode &element) const
{
    const XMLNode::Data *node = XMLNodeAccess::data(element);
    if (!node)
        return {};
    QSet<QString> attributesRead, childrenRead;
    for (const Reads::Attribute &a : reads_->attributes) {
        if (a.node == node)
            attributesRead.insert(a.name);
    }
    for (const auto &[childrenOf, name] : reads_->children) {
        if (childrenOf == node)
            childrenRead.insert(name);
    }
    const QHash<QString, Reads::UnreadValue> unread = reads_->unreadValues.value(node);

    QStringList warnings;
    const auto ignored = [&](const QString &what) {
        warnings.append(
            QStringLiteral("%1: %2 is not one of its settings; it is ignored").arg(action, what));
    };
    for (const auto &[name, value] : node->attributeList()) {
        const auto u = unread.constFind(name);
        if (!attributesRead.contains(name))
            ignored(QStringLiteral("'%1'").arg(quotedExcerpt(name)));
        else if (u != unread.constEnd())
            warnings.append(QStringLiteral("%1: %2='%3' %4; %5 is used")
                                .arg(action, quotedExcerpt(name), u->value, whatItIsNot(u->kind),
                                     u->defaultText));
    }
    QSet<QString> told;
    for (const XMLNode::Data &child : node->childList()) {
        const QString &name = child.name;
        if (!childrenRead.contains(name) && !told.contains(name)) {
            told.insert(name);
            ignored(QStringLiteral("<%1>").arg(quotedExcerpt(name)));
        }
    }
    return warnings;
}
