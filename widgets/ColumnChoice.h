#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class ActionItem;
class QWidget;

// What the settings widgets share: the host's column chooser as every one of them calls it,
// the texts of their column buttons, and the compare-and-store step of their slots.
namespace ColumnChoice {

// Opens the single-column chooser over pin 0 of action, starting from current, with widget as
// the dialog's parent. Answers true and sets chosen only when the user confirmed a choice,
// which may be the empty text; chosen is left alone otherwise.
bool chooseColumn(QWidget *widget, ActionItem *action, const QString &current, QString &chosen);

// The same for a list of columns.
bool chooseColumns(QWidget *widget, ActionItem *action, const QStringList &current,
                   QStringList &chosen);

// The text of a button that shows one column name. A push button takes '&' for the mark of
// its shortcut letter, so the ampersands are doubled for display; the stored name keeps them.
QString buttonText(QStringView column);

// The text of a button that shows a list of columns: the host's caption of the list, escaped
// in the same way.
QString buttonText(const QStringList &columns);

} // namespace ColumnChoice

// Stores value into field when the two differ, and answers whether it did.
template <typename Field, typename Value> bool storeIfChanged(Field &field, const Value &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
