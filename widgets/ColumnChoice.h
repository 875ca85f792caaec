#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class ActionItem;
class QPushButton;
class UpdateClassWidget;

// The settings widgets' column buttons, which open the host's column chooser over pin 0 of the
// action, store the chosen columns, show them and notify. Which choices are stored stays the
// widget's own.
namespace ColumnChoice {

enum class Store
{
    Always,      // every confirmed choice, the stored column again included
    WhenChanged, // a confirmed choice of another column only
};

// Opens the single-column chooser on field, with widget as the dialog's parent. A confirmed
// choice, which may be the empty text, that store accepts goes into field and onto button, and
// the widget notifies. A cancelled choice changes nothing.
void choose(UpdateClassWidget *widget, ActionItem *action, QString &field, QPushButton *button,
            Store store);

// The same for a list of columns; every confirmed list is stored.
void choose(UpdateClassWidget *widget, ActionItem *action, QStringList &field, QPushButton *button);

// The text of a button that shows one column name. A push button takes '&' for the mark of
// its shortcut letter, so the ampersands are doubled for display; the stored name keeps them.
QString buttonText(QStringView column);

// The text of a button that shows a list of columns: the host's caption of the list, escaped
// in the same way.
QString buttonText(const QStringList &columns);

} // namespace ColumnChoice
