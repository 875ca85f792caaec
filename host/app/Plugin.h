#pragma once

#include <pelquora/ActionItem.h>
#include <pelquora/PelquoraPluginInterface.h>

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

    static QString modulePath();

private:
    QPluginLoader loader_;
    PelquoraPluginInterface *interface_ = nullptr;
    std::vector<std::unique_ptr<ActionItem>> prototypes_;
    QString error_;
};
