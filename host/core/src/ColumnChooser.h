#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The host's column chooser dialogs. Both offer the known columns and take a typed name.
namespace ColumnChooser {

// One column; the dialog's "No column" answers the empty text with *ok true.
QString chooseOne(QWidget *parent, const QStringList &columns, const QString &current, bool *ok);
// Several columns, in the order the user puts them. A typed name is taken without the blanks
// around it, and not a second time.
QStringList chooseList(QWidget *parent, const QStringList &columns, const QStringList &current,
                       bool *ok);

} // namespace ColumnChooser
