#include "ColumnChoice.h"

#include <pelquora/MainUI.h>
#include <pelquora/UpdateClassWidget.h>
#include <pelquora/Utilities.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// The longest caption of a column list, in characters.
constexpr int captionLength = 50;

// The most that a button shows of a column's name, in average characters: enough for most
// names, and little enough that a form with a long name in each of its columns fits on a
// screen 800 pixels wide. A list's caption is shown up to its own length.
constexpr int nameLength = 30;

constexpr int inputPin = 0;

// Shows `text` on the button on one line, cut at the end to the width of `length` average
// characters; `whole` goes into the tooltip when the button shows less of it.
void showCut(QPushButton *button, QString text, int length, const QString &whole)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    text.replace(lineEnds, QStringLiteral(" "));
    const QFontMetrics metrics = button->fontMetrics();
    const QString shown =
        metrics.elidedText(text, Qt::ElideRight, metrics.averageCharWidth() * length);
    button->setText(QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
    button->setToolTip(shown == whole ? QString()
                                      : Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal));
}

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
    show(button, chosen);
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
    show(button, chosen);
    widget->propertiesChanged();
}

void show(QPushButton *button, const QString &column)
{
    showCut(button, column, nameLength, column);
}

void show(QPushButton *button, const QStringList &columns)
{
    showCut(button, stringFromStringList(columns, captionLength), captionLength,
            columns.join(QStringLiteral(", ")));
}

} // namespace ColumnChoice
