#include "Plugin.h"

#include <QCoreApplication>
#include <QFileInfo>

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
    for (int i = 0;; ++i) {
        ActionItem *action = interface_->createAction(i, 0);
        if (!action)
            break;
        prototypes_.emplace_back(action);
    }
    return true;
}

ActionItem *Plugin::prototype(const QString &name) const
{
    for (const auto &p : prototypes_) {
        if (name == QLatin1String(p->getTypeName()) || p->getAlternativeNames().contains(name))
            return p.get();
    }
    return nullptr;
}
