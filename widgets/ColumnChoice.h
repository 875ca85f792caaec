#pragma once

#include <QString>
#include <QStringList>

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

// Shows one column name on a button, on one line: a name wider than about thirty characters is
// cut at the end, and shown whole in the button's tooltip, so that the form keeps its width. A
// push button takes '&' for the mark of its shortcut letter, so the ampersands are doubled for
// display; the stored name keeps them.
void show(QPushButton *button, const QString &column);

// Shows a list of columns on a button in the same way: the host's caption of the list, cut
// further only where its characters are wide, and the whole list in the tooltip when the caption
// is cut.
void show(QPushButton *button, const QStringList &columns);

} // namespace ColumnChoice
