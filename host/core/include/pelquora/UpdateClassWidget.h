#pragma once

#include "Export.h"

#include <QWidget>
#include <functional>

// The base of the settings widgets. A widget writes each edit into its action and then
// calls propertiesChanged(); the host calls commitPendingEdits() before it saves.
class PELQUORACORE_EXPORT UpdateClassWidget : public QWidget
{
public:
    explicit UpdateClassWidget(QWidget *parent);
    ~UpdateClassWidget() override;

    virtual void commitPendingEdits();
    virtual void refreshDisplayOfProperties();
    virtual void userModeChanged();

    void propertiesChanged();
    // The host's listener of propertiesChanged().
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    std::function<void()> listener_;
};
