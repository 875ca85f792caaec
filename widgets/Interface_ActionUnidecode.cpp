/*
 * Shows a ActionUnidecode's settings in a form and writes edits back as they are made. The texts
 * and the error choice pass through storeIfChanged, so propertiesChanged() follows only a real
 * change; the column button leaves storing and notifying to ColumnChoice.
 */
#include "Interface_ActionUnidecode.h"
#include "ui_Interface_ActionUnidecode.h"

#include "ColumnChoice.h"
#include "NewWidget.h"
#include "StoreIfChanged.h"

#include "transliterate/ActionUnidecode.h"
#include "transliterate/Transliterator.h"

Interface_ActionUnidecode::Interface_ActionUnidecode(QWidget *parent, ActionUnidecode *action)
    : UpdateClassWidget(parent), ui(std::make_unique<Ui_Interface_ActionUnidecode>()),
      action(action), updatingDisplay(true)
{
    ui->setupUi(this);
    // The list index is stored as err itself, so the items must stand in the order of the
    // UnknownCharacter values.
    ui->cbError->setCurrentIndex(action->err);
    ui->leReplace->setText(action->replacement);
    ColumnChoice::show(ui->pbTextCol, action->columns);
    ui->lePrefix->setText(action->prefix);
    // Needed here because the list's slot returns early while updatingDisplay is set.
    showReplacement();
    updatingDisplay = false;
}

Interface_ActionUnidecode::~Interface_ActionUnidecode() = default;

void Interface_ActionUnidecode::showReplacement()
{
    // This reads the action and not the list, so err must be stored before the call.
    const bool replace = action->err == int(UnknownCharacter::Replace);
    ui->lReplace->setVisible(replace);
    ui->leReplace->setVisible(replace);
}

void Interface_ActionUnidecode::commitPendingEdits()
{
    // The replacement is committed even while its field is hidden.
    on_leReplace_textChanged(ui->leReplace->text());
    on_lePrefix_textChanged(ui->lePrefix->text());
}

// A confirmed choice is stored and notified even when it is the stored list.
void Interface_ActionUnidecode::on_pbTextCol_clicked()
{
    ColumnChoice::choose(this, action, action->columns, ui->pbTextCol);
}

void Interface_ActionUnidecode::on_cbError_currentIndexChanged(int index)
{
    if (updatingDisplay || !storeIfChanged(action->err, index))
        return;
    showReplacement();
    propertiesChanged();
}

void Interface_ActionUnidecode::on_leReplace_textChanged(const QString &text)
{
    if (!updatingDisplay && storeIfChanged(action->replacement, text))
        propertiesChanged();
}

void Interface_ActionUnidecode::on_lePrefix_textChanged(const QString &text)
{
    // Stored at every change of the text, with any spaces kept.
    if (!updatingDisplay && storeIfChanged(action->prefix, text))
        propertiesChanged();
}

UpdateClassWidget *ActionUnidecode::createPropertiesWidget(QWidget *parent)
{
    return newWidget<Interface_ActionUnidecode>(parent, this);
}
