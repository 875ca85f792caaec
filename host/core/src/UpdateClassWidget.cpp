/*
 * Leaves the commit, refresh and user-mode calls empty, and passes a change of properties on to
 * listener_ when set.
 */
#include "pelquora/UpdateClassWidget.h"

UpdateClassWidget::UpdateClassWidget(QWidget *parent) : QWidget(parent) {}

UpdateClassWidget::~UpdateClassWidget() = default;

void UpdateClassWidget::commitPendingEdits() {}
void UpdateClassWidget::refreshDisplayOfProperties() {}
void UpdateClassWidget::userModeChanged() {}

void UpdateClassWidget::propertiesChanged()
{
    if (listener_)
        listener_();
}
