#pragma once

#include <pelquora/ActionItem.h>
#include <pelquora/PelquoraPluginInterface.h>
#include <pelquora/SettingsReads.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <memory>
#include <vector>

// The text-mining plug-in, loaded from beside the program, and its prototype actions.
class Plugin
{
public:
    // Loads the module, by default the one beside the program; false with error() when it
    // can't.
    bool load(const QString &path = modulePath());
    QString error() const { return error_; }

    PelquoraPluginInterface *interface() const { return interface_; }
    const std::vector<std::unique_ptr<ActionItem>> &prototypes() const { return prototypes_; }
    // The prototype whose type name or one of whose alternative names is name.
    ActionItem *prototype(const QString &name) const;
    // The ranges that the module's metadata declares for the settings of the action of this
    // type name (see settingRangesOf); none when it declares none.
    SettingRanges settingRanges(const QString &typeName) const { return ranges_.value(typeName); }

    // The ranges that a module's metadata (QPluginLoader::metaData) declares under
    // MetaData.settings, by action type name: a JSON object by attribute name of
    // {"kind": "whole number" or "number", "items": [numbers], "outside": text}, or of
    // "least" with "below", "most" with "above" (either or both), and for a number also
    // "nan"; each text says what the action does with such a value. A declaration that lacks
    // a part, or has another, is left out.
    static QHash<QString, SettingRanges> settingRangesOf(const QJsonObject &metaData);

    static QString modulePath();

private:
    QPluginLoader loader_;
    PelquoraPluginInterface *interface_ = nullptr;
    std::vector<std::unique_ptr<ActionItem>> prototypes_;
    QHash<QString, SettingRanges> ranges_;
    QString error_;
};
