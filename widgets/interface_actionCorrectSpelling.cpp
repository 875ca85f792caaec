/*
 * Shows the settings of a spelling correction action in a form and writes each edit back as it is
 * made. The constructor copies the action's fields into the form with updatingDisplay set, so the
 * change slots it triggers leave the action alone. Afterwards those slots store a value that
 * differs and call propertiesChanged(), while the check box slots store without comparing. Two
 * controls also depend on outside state: the duplicate handling on the user mode, the sort check
 * on the partition column.
 */
#include "interface_actionCorrectSpelling.h"
#include "ui_interface_actionCorrectSpelling.h"

#include "ColumnChoice.h"
#include "NewWidget.h"
#include "StoreIfChanged.h"

#include "correctspelling/ActionCorrectSpelling.h"
#include <pelquora/MainUI.h>

namespace {

// The threshold is a fraction in the action and a percentage in the form, which shows its unit.
constexpr double percent = 100;
constexpr double fromPercent = 0.01;

// Item 1 of the algorithm list regroups light modalities with heavy ones only.
constexpr int heavyOnlyItem = 1;

// Shared by the constructor and userModeChanged(), so that both apply the same condition.
bool duplicatesEditable()
{
    return MainUI::userMode() == MainUI::UserStandard;
}

} // namespace

interface_actionCorrectSpelling::interface_actionCorrectSpelling(QWidget *parent,
                                                                 ActionCorrectSpelling *action)
    : UpdateClassWidget(parent), ui(std::make_unique<Ui_Interface_ActionCorrectSpelling>()),
      action(action), updatingDisplay(true)
{
    // The slots are connected by name in this call, so updatingDisplay has to be true before it
    // and stay true until the last field is shown.
    ui->setupUi(this);
    // An index with no matching item leaves the box without a selection; the guard in the slot
    // then keeps the resulting -1 out of the action.
    ui->cmbSimilarity->setCurrentIndex(action->similarityType);
    ui->cbMatchAgainstMostRepresentedModality->setChecked(
        action->matchAgainstMostRepresentedModality);
    ui->cmRegroupWithHeavyOnly->setCurrentIndex(action->regroupWithHeavyOnly ? heavyOnlyItem : 0);
    ui->sbLowCount->setValue(action->lowCount);
    // The spin box rounds to its number of decimals and clamps to its range, so what it shows can
    // differ from the stored fraction. The guard keeps that adjusted value from being stored here.
    ui->dsbSimilarity->setValue(action->similarityTreshold * percent);
    ui->sbMaxIter->setValue(action->maxIter);
    ui->sbMinRegroup->setValue(action->minRegroup);
    ui->cbCapitalLetters->setChecked(action->toCapitalLetters);
    ui->cbPunctuation->setChecked(action->removePunctuation);
    ui->cmbDuplicates->setEnabled(duplicatesEditable());
    ui->cmbDuplicates->setCurrentIndex(action->duplicateAction);
    ui->cbCheckSort->setChecked(action->checkSort);
    ColumnChoice::show(ui->pbTextVar, action->textVar);
    ColumnChoice::show(ui->pbCountVar, action->countVar);
    ColumnChoice::show(ui->pbPartitionVar, action->partitionVar);
    showSortCheck();
    updatingDisplay = false;
}

interface_actionCorrectSpelling::~interface_actionCorrectSpelling() = default;

// The sort check applies to a partition column only.
void interface_actionCorrectSpelling::showSortCheck()
{
    // Disabling the box changes neither its check mark nor action->checkSort, so the earlier
    // choice is back when a partition column is set again.
    ui->cbCheckSort->setEnabled(!action->partitionVar.isEmpty());
}

void interface_actionCorrectSpelling::commitPendingEdits() {}

void interface_actionCorrectSpelling::userModeChanged()
{
    // Only the ability to edit changes; the selected item and the stored duplicateAction stay as
    // they are.
    ui->cmbDuplicates->setEnabled(duplicatesEditable());
}

void interface_actionCorrectSpelling::on_pbTextVar_clicked()
{
    ColumnChoice::choose(this, action, action->textVar, ui->pbTextVar, ColumnChoice::Store::Always);
}

void interface_actionCorrectSpelling::on_pbCountVar_clicked()
{
    ColumnChoice::choose(this, action, action->countVar, ui->pbCountVar,
                         ColumnChoice::Store::Always);
}

void interface_actionCorrectSpelling::on_pbPartitionVar_clicked()
{
    ColumnChoice::choose(this, action, action->partitionVar, ui->pbPartitionVar,
                         ColumnChoice::Store::Always);
    // Has to follow the choice, because it reads partitionVar from the action and not from the
    // button.
    showSortCheck();
}

void interface_actionCorrectSpelling::on_cmbSimilarity_currentIndexChanged(int index)
{
    if (!updatingDisplay && storeIfChanged(action->similarityType, index))
        propertiesChanged();
}

void interface_actionCorrectSpelling::on_cmRegroupWithHeavyOnly_currentIndexChanged(int index)
{
    // The list index becomes a bool before the comparison: item 1 gives true, and item 0 or no
    // selection (-1) gives false.
    if (!updatingDisplay && storeIfChanged(action->regroupWithHeavyOnly, index == heavyOnlyItem))
        propertiesChanged();
}

void interface_actionCorrectSpelling::on_cbMatchAgainstMostRepresentedModality_clicked(bool checked)
{
    // No guard is needed here: clicked() comes from the user, not from the constructor's
    // setChecked().
    action->matchAgainstMostRepresentedModality = checked;
    propertiesChanged();
}

void interface_actionCorrectSpelling::on_cbCapitalLetters_clicked(bool checked)
{
    action->toCapitalLetters = checked;
    propertiesChanged();
}

void interface_actionCorrectSpelling::on_cbPunctuation_clicked(bool checked)
{
    action->removePunctuation = checked;
    propertiesChanged();
}

// The sort check marks the document modified instead of notifying the property panel.
void interface_actionCorrectSpelling::on_cbCheckSort_clicked(bool checked)
{
    action->checkSort = checked;
    MainUI::documentWasModified();
}

void interface_actionCorrectSpelling::on_sbLowCount_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->lowCount, value))
        propertiesChanged();
}

void interface_actionCorrectSpelling::on_dsbSimilarity_valueChanged(double value)
{
    // The comparison is made in percent, the unit of the form. With 0.8 stored, a value of 80
    // returns here, while 85 goes on and is stored as about 0.85.
    if (updatingDisplay || value == action->similarityTreshold * percent)
        return;
    action->similarityTreshold = value * fromPercent;
    propertiesChanged();
}

void interface_actionCorrectSpelling::on_sbMaxIter_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->maxIter, value))
        propertiesChanged();
}

void interface_actionCorrectSpelling::on_sbMinRegroup_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->minRegroup, value))
        propertiesChanged();
}

void interface_actionCorrectSpelling::on_cmbDuplicates_currentIndexChanged(int index)
{
    // The constructor's setCurrentIndex() arrives here even when the box is disabled, since
    // disabling blocks only user input; updatingDisplay filters it out.
    if (!updatingDisplay && storeIfChanged(action->duplicateAction, index))
        propertiesChanged();
}

UpdateClassWidget *ActionCorrectSpelling::createPropertiesWidget(QWidget *parent)
{
    return newWidget<interface_actionCorrectSpelling>(parent, this);
}
