/*
 * Records which attributes and children are read from XML elements and what converters make of the
 * values, then turns the record for one element into warnings. Constructing a SettingsReads makes
 * its record the thread's current one, the note functions add to that record, and destruction puts
 * the enclosing one back. warnings() compares the record with what the element holds: a name that
 * was not looked for is reported as ignored, and a converted value is judged by its outcome and by
 * the range given for its name.
 */
#include "pelquora/SettingsReads.h"

#include "NumberText.h"
#include "SettingsReadsHooks.h"
#include "XMLNodeData.h"
#include "pelquora/MessageQuotes.h"

#include <QSet>
#include <cmath>
#include <vector>

// Nodes and values are held as bare addresses, compared but not followed. The tree must therefore
// outlive the record, or a new node at a reused address would be taken for the old one.
struct SettingsReads::Reads
{
    struct Attribute
    {
        const void *node;
        QString name;
        const char16_t *value;
    };
    // What a converter made of a value.
    struct Conversion
    {
        enum Outcome
        {
            Unread,    // defaultText was used instead
            Read,      // number was read
            LooseFlag, // a flag that is not 1 or 0 acts as number
        };
        Outcome outcome;
        SettingKind kind;
        QString defaultText;
        // Stays 0 for Unread, whose warning shows defaultText instead.
        double number;
    };
    std::vector<Attribute> attributes;
    std::vector<std::pair<const void *, QString>> children;
    // By node, then by attribute name: what the first conversion of the name's value made.
    QHash<const void *, QHash<QString, Conversion>> conversions;
};

namespace {

using Reads = SettingsReads::Reads;

// The innermost record on this thread, or null while there is none, when the note functions do
// nothing. Reads made under a nested SettingsReads go to that one alone, not to the outer ones.
thread_local Reads *current = nullptr;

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

QString numberText(double number)
{
    return NumberText::formatDouble(number, 0);
}

// "0", "0 and 1", "0, 1 and 2".
QString listed(const QVector<double> &items)
{
    QString list;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            list += i + 1 == items.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        list += numberText(items[i]);
    }
    return list;
}

bool convertedAs(SettingKind kind, SettingRange::Kind declared)
{
    // A Flag matches neither kind of range, so flags are not checked against one. A whole-number
    // conversion is likewise not checked against a range of another kind.
    return declared == SettingRange::Kind::WholeNumber ? kind == SettingKind::WholeNumber
                                                       : kind == SettingKind::Number;
}

// What number is not, as the warning says it ("is not one of 0, 1 and 2"), and in *treatment
// what the action does with it; empty when the range holds it.
QString outsideOf(const SettingRange &range, double number, QString *treatment)
{
    // A list of items takes precedence over least and most. NaN equals no item, so it is reported
    // here as outside.
    if (!range.items.isEmpty()) {
        if (range.items.contains(number))
            return {};
        *treatment = range.outside;
        return QStringLiteral("is not one of %1").arg(listed(range.items));
    }
    // Comparisons with NaN are false, so without this test it would pass as inside any bounds. A
    // range with neither bound still accepts it.
    const bool nan = std::isnan(number);
    const bool below = range.least && (nan || number < *range.least);
    const bool above = range.most && (nan || number > *range.most);
    if (!below && !above)
        return {};
    *treatment = nan ? range.notANumber : below ? range.below : range.above;
    // With both bounds one wording serves both sides: for 1 to 5, the number 7 gives "is not from
    // 1 to 5" with the treatment of range.above. Past this point just one bound is set, so below
    // tells which.
    if (range.least && range.most)
        return QStringLiteral("is not from %1 to %2")
            .arg(numberText(*range.least), numberText(*range.most));
    if (below)
        return QString::fromLatin1(nan ? "is not %1 or more" : "is below %1")
            .arg(numberText(*range.least));
    return QString::fromLatin1(nan ? "is not %1 or less" : "is above %1")
        .arg(numberText(*range.most));
}

// The warning of a conversion, without "action: name='value' "; empty when there is none.
QString whatIsWrong(const Reads::Conversion &c, const SettingRange *range)
{
    switch (c.outcome) {
    case Reads::Conversion::Unread:
        return QStringLiteral("%1; %2 is used").arg(whatItIsNot(c.kind), c.defaultText);
    case Reads::Conversion::LooseFlag:
        return QStringLiteral("%1; it acts as %2").arg(whatItIsNot(c.kind), numberText(c.number));
    case Reads::Conversion::Read:
        break;
    }
    // Reached only by values read cleanly. A default used in place of an unreadable value is not
    // held against the range.
    if (!range || !convertedAs(c.kind, range->kind))
        return {};
    QString treatment;
    const QString outside = outsideOf(*range, c.number, &treatment);
    if (outside.isEmpty() || treatment.isEmpty())
        return outside;
    return QStringLiteral("%1; %2").arg(outside, treatment);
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

namespace {

void noteConversion(const char16_t *value, Reads::Conversion::Outcome outcome, SettingKind kind,
                    const QString &defaultText, double number)
{
    // A null value comes from a look-up that found nothing and had a null default, so there is
    // nothing to judge.
    if (!current || !value)
        return;
    // The value a converter is given is the one just looked for; the latest look-up of that
    // value names it, as two empty values may share their text.
    const auto &attributes = current->attributes;
    for (auto a = attributes.rbegin(); a != attributes.rend(); ++a) {
        // Addresses are compared, not text: a converter must be given the very pointer that the
        // look-up returned, since a copy matches no entry and its conversion is dropped.
        if (a->value == value) {
            auto &conversions = current->conversions[a->node];
            if (!conversions.contains(a->name))
                conversions.insert(a->name, {outcome, kind, defaultText, number});
            return;
        }
    }
}

} // namespace

void noteUnreadValue(const char16_t *value, SettingKind kind, const QString &defaultText)
{
    noteConversion(value, Reads::Conversion::Unread, kind, defaultText, 0);
}

void noteNumberRead(const char16_t *value, SettingKind kind, double number)
{
    noteConversion(value, Reads::Conversion::Read, kind, QString(), number);
}

void noteLooseFlag(const char16_t *value, char actsAs)
{
    noteConversion(value, Reads::Conversion::LooseFlag, SettingKind::Flag, QString(), actsAs);
}

// outer_ takes the current record before the body replaces it, which forms the chain that the
// destructor unwinds.
SettingsReads::SettingsReads() : reads_(std::make_unique<Reads>()), outer_(current)
{
    current = reads_.get();
}

SettingsReads::~SettingsReads()
{
    // Records must end in the reverse order of their creation, on the thread that made them;
    // otherwise current would be left pointing to a freed one.
    current = outer_;
}

QStringList SettingsReads::warnings(const QString &action, const XMLNode &element,
                                    const SettingRanges &ranges) const
{
    // Handles to the same element share its data, so any copy of the XMLNode that was read finds
    // the same entries.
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
    const QHash<QString, Reads::Conversion> conversions = reads_->conversions.value(node);

    QStringList warnings;
    const auto ignored = [&](const QString &what) {
        warnings.append(
            QStringLiteral("%1: %2 is not one of its settings; it is ignored").arg(action, what));
    };
    for (const auto &[name, value] : node->attributeList()) {
        if (!attributesRead.contains(name)) {
            ignored(QStringLiteral("'%1'").arg(quotedExcerpt(name)));
            continue;
        }
        const auto c = conversions.constFind(name);
        // Looked for but not converted, as a plain text setting is: there is no outcome to judge.
        if (c == conversions.constEnd())
            continue;
        const auto range = ranges.constFind(name);
        const QString wrong =
            whatIsWrong(*c, range == ranges.constEnd() ? nullptr : &range.value());
        // A single arg call fills all four places at once, so a "%1" inside a value is shown as it
        // stands and not replaced.
        if (!wrong.isEmpty())
            warnings.append(QStringLiteral("%1: %2='%3' %4")
                                .arg(action, quotedExcerpt(name), quotedExcerpt(value), wrong));
    }
    // Three unread children of one name give one warning. Attributes need no such set, as the
    // reader refuses an element that repeats one.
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
