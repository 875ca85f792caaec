/*
 * Shows a PhoneticEncoding action's settings in a form and writes each edit straight back into the
 * action, followed by propertiesChanged(). The maximum length is the one control whose signal also
 * fires when code sets it, so its slot alone tests updatingDisplay.
 */
#include "Interface_ActionPhoneticEncoding.h"
#include "ui_Interface_ActionPhoneticEncoding.h"

#include "ColumnChoice.h"
#include "NewWidget.h"
#include "StoreIfChanged.h"

#include "phonetic/ActionPhoneticEncoding.h"

Interface_ActionPhoneticEncoding::Interface_ActionPhoneticEncoding(QWidget *parent,
                                                                   ActionPhoneticEncoding *action)
    : UpdateClassWidget(parent), ui(std::make_unique<Ui_Interface_ActionPhoneticEncoding>()),
      action(action), updatingDisplay(true)
{
    ui->setupUi(this);
    ColumnChoice::show(ui->pbColumns, action->columns);
    ui->cbVowels->setChecked(action->encodeVowels);
    ui->cbConsonants->setChecked(action->encodeExact);
    ui->cbAlt->setChecked(action->outputAlt);
    // This raises valueChanged when it changes the box's value. The slot ignores it while
    // updatingDisplay is set, so opening the form does not notify.
    ui->sbMaxLength->setValue(action->maxLength);
    updatingDisplay = false;
}

// Defaulted here because unique_ptr needs the complete Ui_ class to delete it, and the class
// header only declares that.
Interface_ActionPhoneticEncoding::~Interface_ActionPhoneticEncoding() = default;

void Interface_ActionPhoneticEncoding::commitPendingEdits()
{
    // Going through the slot keeps its test: a value equal to the stored one causes no
    // notification.
    on_sbMaxLength_valueChanged(ui->sbMaxLength->value());
}

// A confirmed choice is stored and notified even when it is the stored list.
void Interface_ActionPhoneticEncoding::on_pbColumns_clicked()
{
    ColumnChoice::choose(this, action, action->columns, ui->pbColumns);
}

void Interface_ActionPhoneticEncoding::on_cbVowels_clicked(bool checked)
{
    action->encodeVowels = checked;
    propertiesChanged();
}

void Interface_ActionPhoneticEncoding::on_cbConsonants_clicked(bool checked)
{
    action->encodeExact = checked;
    propertiesChanged();
}

void Interface_ActionPhoneticEncoding::on_cbAlt_clicked(bool checked)
{
    action->outputAlt = checked;
    propertiesChanged();
}

void Interface_ActionPhoneticEncoding::on_sbMaxLength_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->maxLength, value))
        propertiesChanged();
}

UpdateClassWidget *ActionPhoneticEncoding::createPropertiesWidget(QWidget *parent)
{
    return newWidget<Interface_ActionPhoneticEncoding>(parent, this);
}
