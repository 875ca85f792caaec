#include "ColumnChoice.h"

#include <pelquora/MainUI.h>
#include <pelquora/Utilities.h>

namespace {

// The longest caption of a column list, in characters.
constexpr int captionLength = 50;

constexpr int inputPin = 0;

} // namespace

namespace ColumnChoice {

bool chooseColumn(QWidget *widget, ActionItem *action, const QString &current, QString &chosen)
{
    bool ok = false;
    QString result = MainUI::selectColumn(widget, MainUI::editedGraph(), current, inputPin, action,
                                          &ok, nullptr);
    if (ok)
        chosen = std::move(result);
    return ok;
}

bool chooseColumns(QWidget *widget, ActionItem *action, const QStringList &current,
                   QStringList &chosen)
{
    bool ok = false;
    QStringList result = MainUI::selectColumn(widget, MainUI::editedGraph(), current, inputPin,
                                              action, &ok, nullptr);
    if (ok)
        chosen = std::move(result);
    return ok;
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
