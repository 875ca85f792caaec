/*
 * Loads the plug-in library, creates a prototype of each action it offers, and reads from its
 * metadata the ranges declared for the actions' settings. Control runs from load() through
 * settingRangesOf() to rangeOf(), which reads either a list of items or a pair of bounds. A
 * declaration is taken whole or not at all: one unknown key or wrong type drops that setting's
 * range, and loading still succeeds.
 */
#include "Plugin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <optional>

namespace {

bool hasOnly(const QJsonObject &declared, std::initializer_list<const char *> parts)
{
    for (const QString &key : declared.keys()) {
        if (std::none_of(parts.begin(), parts.end(), [&](const char *p) { return key == p; }))
            return false;
    }
    return true;
}

// A text that ends a warning: there, and not empty.
bool readTreatment(const QJsonObject &declared, const char *part, QString *treatment)
{
    *treatment = declared.value(QLatin1String(part)).toString();
    return !treatment->isEmpty();
}

// On false the range may be partly filled; rangeOf then discards it. A missing or empty list fails
// too.
bool readItems(const QJsonObject &declared, SettingRange *range)
{
    if (!hasOnly(declared, {"kind", "items", "outside"}))
        return false;
    for (const QJsonValue item : declared.value(QLatin1String("items")).toArray()) {
        if (!item.isDouble())
            return false;
        range->items.append(item.toDouble());
    }
    return !range->items.isEmpty() && readTreatment(declared, "outside", &range->outside);
}

// A bound and what a value beyond it does, both or neither.
bool readBound(const QJsonObject &declared, const char *bound, const char *beyond,
               std::optional<double> *value, QString *treatment)
{
    // Undefined means the key is absent, which a bound of 0 is not. With "below" but no "least",
    // the value becomes 0 here, yet isDouble() fails and so does the declaration.
    const QJsonValue b = declared.value(QLatin1String(bound));
    if (b.isUndefined() && !declared.contains(QLatin1String(beyond)))
        return true;
    *value = b.toDouble();
    return b.isDouble() && readTreatment(declared, beyond, treatment);
}

bool readBounds(const QJsonObject &declared, SettingRange *range)
{
    const bool number = range->kind == SettingRange::Kind::Number;
    if (!hasOnly(declared, {"kind", "least", "below", "most", "above", "nan"}))
        return false;
    // NaN is a number's alone.
    if (!number && declared.contains(QLatin1String("nan")))
        return false;
    // At least one bound must be there. The optionals are tested for holding a value, so a "least"
    // of 0 counts.
    return readBound(declared, "least", "below", &range->least, &range->below) &&
           readBound(declared, "most", "above", &range->most, &range->above) &&
           (range->least || range->most) &&
           (!number || readTreatment(declared, "nan", &range->notANumber));
}

std::optional<SettingRange> rangeOf(const QJsonObject &declared)
{
    SettingRange range;
    const QString kind = declared.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("number"))
        range.kind = SettingRange::Kind::Number;
    else if (kind != QLatin1String("whole number"))
        return std::nullopt;
    // The presence of "items" alone picks the form; "items" beside "least" is then refused by
    // hasOnly.
    const bool read = declared.contains(QLatin1String("items")) ? readItems(declared, &range)
                                                                : readBounds(declared, &range);
    return read ? std::optional<SettingRange>(range) : std::nullopt;
}

} // namespace

QHash<QString, SettingRanges> Plugin::settingRangesOf(const QJsonObject &metaData)
{
    QHash<QString, SettingRanges> ranges;
    // QPluginLoader puts the plug-in's own JSON under "MetaData". A missing level reads as an
    // empty object, which gives no ranges.
    const QJsonObject actions = metaData.value(QLatin1String("MetaData"))
                                    .toObject()
                                    .value(QLatin1String("settings"))
                                    .toObject();
    for (auto action = actions.begin(); action != actions.end(); ++action) {
        const QJsonObject settings = action.value().toObject();
        for (auto setting = settings.begin(); setting != settings.end(); ++setting) {
            // An action gets an entry only once one of its settings has a readable range.
            if (const std::optional<SettingRange> range = rangeOf(setting.value().toObject()))
                ranges[action.key()].insert(setting.key(), *range);
        }
    }
    return ranges;
}

QString Plugin::modulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libPelquoraTextMining.so");
}

bool Plugin::load(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("cannot find the plug-in %1").arg(path);
        return false;
    }
    loader_.setFileName(path);
    QObject *instance = loader_.instance();
    if (!instance) {
        error_ = QStringLiteral("cannot load the plug-in: %1").arg(loader_.errorString());
        return false;
    }
    interface_ = qobject_cast<PelquoraPluginInterface *>(instance);
    if (!interface_) {
        error_ = QStringLiteral("%1 is not a Pelquora plug-in").arg(path);
        return false;
    }
    // The plug-in states no count: the first null ends the list, so indexes must run from 0
    // without a gap.
    for (int i = 0;; ++i) {
        ActionItem *action = interface_->createAction(i, 0);
        if (!action)
            break;
        prototypes_.emplace_back(action);
    }
    ranges_ = settingRangesOf(loader_.metaData());
    return true;
}

// Prototypes are tried in order of creation, each by type name and then by its alternatives, so an
// earlier action's alternative name wins over a later one's type name. The match is exact, and
// prototypes_ keeps ownership of the result.
ActionItem *Plugin::prototype(const QString &name) const
{
    for (const auto &p : prototypes_) {
        if (name == QLatin1String(p->getTypeName()) || p->getAlternativeNames().contains(name))
            return p.get();
    }
    return nullptr;
}
