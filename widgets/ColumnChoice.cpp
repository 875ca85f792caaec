#include "ColumnChoice.h"

#include <pelquora/MainUI.h>
#include <pelquora/UpdateClassWidget.h>
#include <pelquora/Utilities.h>

#include <QPushButton>

namespace {

// The longest caption of a column list, in characters.
constexpr int captionLength = 50;

constexpr int inputPin = 0;

} // namespace

namespace ColumnChoice {

void choose(UpdateClassWidget *widget, ActionItem *action, QString &field, QPushButton *button,
            Store store)
{
    bool ok = false;
    const QString chosen =
        MainUI::selectColumn(widget, MainUI::editedGraph(), field, inputPin, action, &ok, nullptr);
    if (!ok || (store == Store::WhenChanged && chosen == field))
        return;
    field = chosen;
    button->setText(buttonText(chosen));
    widget->propertiesChanged();
}

void choose(UpdateClassWidget *widget, ActionItem *action, QStringList &field, QPushButton *button)
{
    bool ok = false;
    const QStringList chosen =
        MainUI::selectColumn(widget, MainUI::editedGraph(), field, inputPin, action, &ok, nullptr);
    if (!ok)
        return;
    field = chosen;
    button->setText(buttonText(chosen));
    widget->propertiesChanged();
}

QString buttonText(QStringView column)
{
    return column.toString().replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString buttonText(const QStringList &columns)
{
    return buttonText(stringFromStringList(columns, captionLength));
}

} // namespace ColumnChoice
