#include "ColumnChooser.h"

#include "pelquora/Utilities.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The characters of a name that a chooser makes room for: a longer one is shown cut, at the
// width of the dialog, and whole in its tooltip.
constexpr int shownCharacters = 40;

// A tooltip that shows a name as it is, though it may read as markup, wrapped at its blanks.
QString tipOf(const QString &name)
{
    return name.isEmpty() ? QString() : Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal);
}

// A list of names as wide as the dialog makes it: a longer name is cut at its right edge.
QListWidget *newNameList(QDialog &dialog)
{
    auto *list = new QListWidget(&dialog);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// The address space that a chooser of these names takes, with room to spare: some 300 bytes a
// name were measured for a list of 262,144 names of 44 characters, the name's text, its tooltip
// and the item's own, with a few MiB for the dialog.
std::size_t chooserBytes(const QStringList &columns)
{
    std::size_t bytes = std::size_t(8) << 20;
    for (const QString &name : columns)
        bytes += 192 + 6 * std::size_t(name.size());
    return bytes;
}

void addName(QListWidget *list, const QString &name)
{
    auto *item = new QListWidgetItem(name);
    item->setToolTip(tipOf(name));
    list->addItem(item);
}

// The field for a typed name: Enter adds the name and stays in the dialog, where a line edit
// would pass the key on to the dialog's default button.
class NameField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

} // namespace

namespace ColumnChooser {

QString chooseOne(QWidget *parent, const QStringList &columns, const QString &current, bool *ok)
{
    makeSureOfAddressSpace(chooserBytes(columns));
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Choose a column"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Column (pick one or type a name):"), &dialog));
    auto *combo = new QComboBox(&dialog);
    combo->setEditable(true);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(shownCharacters);
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [combo](const QString &text) { combo->setToolTip(tipOf(text)); });
    combo->addItems(columns);
    for (int i = 0; i < columns.size(); ++i)
        combo->setItemData(i, tipOf(columns[i]), Qt::ToolTipRole);
    combo->setCurrentText(current);
    combo->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(combo);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton *none = buttons->addButton(QObject::tr("No column"), QDialogButtonBox::ActionRole);
    bool noColumn = false;
    QObject::connect(none, &QPushButton::clicked, &dialog, [&] {
        noColumn = true;
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return QString();
    *ok = true;
    return noColumn ? QString() : combo->currentText();
}

QStringList chooseList(QWidget *parent, const QStringList &columns, const QStringList &current,
                       bool *ok)
{
    makeSureOfAddressSpace(chooserBytes(columns) + chooserBytes(current));
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Choose columns"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *lists = new QHBoxLayout;
    QListWidget *available = newNameList(dialog);
    QListWidget *chosen = newNameList(dialog);
    const QSet<QString> chosenAlready(current.begin(), current.end());
    for (const QString &c : columns)
        if (!chosenAlready.contains(c))
            addName(available, c);
    for (const QString &c : current)
        addName(chosen, c);

    auto *middle = new QVBoxLayout;
    auto *add = new QPushButton(QObject::tr("Add >"), &dialog);
    auto *remove = new QPushButton(QObject::tr("< Remove"), &dialog);
    auto *up = new QPushButton(QObject::tr("Up"), &dialog);
    auto *down = new QPushButton(QObject::tr("Down"), &dialog);
    for (QPushButton *b : {add, remove, up, down})
        middle->addWidget(b);
    middle->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QObject::tr("Columns:"), &dialog));
    left->addWidget(available);
    auto *typed = new NameField(&dialog);
    typed->setPlaceholderText(QObject::tr("or type a name and press Enter"));
    left->addWidget(typed);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QObject::tr("Chosen, in order:"), &dialog));
    right->addWidget(chosen);
    lists->addLayout(left);
    lists->addLayout(middle);
    lists->addLayout(right);
    layout->addLayout(lists);

    auto move = [](QListWidget *from, QListWidget *to) {
        for (QListWidgetItem *item : from->selectedItems())
            to->addItem(from->takeItem(from->row(item)));
    };
    QObject::connect(add, &QPushButton::clicked, &dialog, [=] { move(available, chosen); });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [=] { move(chosen, available); });
    QObject::connect(available, &QListWidget::itemDoubleClicked, &dialog,
                     [=] { move(available, chosen); });
    auto shift = [chosen](int by) {
        int row = chosen->currentRow();
        int to = row + by;
        if (row < 0 || to < 0 || to >= chosen->count())
            return;
        chosen->insertItem(to, chosen->takeItem(row));
        chosen->setCurrentRow(to);
    };
    QObject::connect(up, &QPushButton::clicked, &dialog, [=] { shift(-1); });
    QObject::connect(down, &QPushButton::clicked, &dialog, [=] { shift(1); });
    // A typed name is taken without the blanks around it, and once: a chosen one stays where it
    // is, and one that the list offers leaves the list.
    QObject::connect(typed, &QLineEdit::returnPressed, &dialog, [=] {
        const QString name = typed->text().trimmed();
        typed->clear();
        if (name.isEmpty() || !chosen->findItems(name, Qt::MatchExactly).isEmpty())
            return;
        const QList<QListWidgetItem *> offered = available->findItems(name, Qt::MatchExactly);
        if (offered.isEmpty())
            addName(chosen, name);
        else
            chosen->addItem(available->takeItem(available->row(offered.first())));
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return current;
    QStringList result;
    for (int i = 0; i < chosen->count(); ++i)
        result.append(chosen->item(i)->text());
    *ok = true;
    return result;
}

} // namespace ColumnChooser
