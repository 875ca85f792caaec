/*
 * Shows a DetectLang action's settings in a form and writes each edit back into the action. The
 * constructor copies the fields into the controls while updatingDisplay is set. Afterwards each
 * slot stores one setting and calls propertiesChanged(), the column buttons leaving both to
 * ColumnChoice. Slots whose signals also fire when code changes a control test updatingDisplay
 * first.
 */
#include "Interface_ActionDetectLang.h"
#include "ui_Interface_ActionDetectLang.h"

#include "ColumnChoice.h"
#include "NewWidget.h"
#include "StoreIfChanged.h"

#include "detectlang/ActionDetectLang.h"
#include "detectlang/EncodingNames.h"
#include "detectlang/LanguageDetector.h"

namespace {

// Every language that has a code, as "NAME(code); " one after the other.
QString languageListText()
{
    QString text;
    for (int language = 0; language < LanguageDetector::kLanguageCount; ++language) {
        const QString code = LanguageDetector::languageCode(language);
        // A language without a code is left out, so the text can have fewer entries than
        // kLanguageCount.
        if (!code.isEmpty())
            text += LanguageDetector::languageName(language) + QLatin1Char('(') + code +
                    QLatin1String("); ");
    }
    return text;
}

} // namespace

Interface_ActionDetectLang::Interface_ActionDetectLang(QWidget *parent, ActionDetectLang *action)
    : UpdateClassWidget(parent), ui(std::make_unique<Ui_Interface_ActionDetectLang>()),
      action(action), updatingDisplay(true)
{
    // This also connects the on_ slots to the controls by object name, so renaming a control or a
    // slot breaks the link without a compile error.
    ui->setupUi(this);
    // A group of their own makes these two exclusive of each other alone, whatever other radio
    // buttons share their parent.
    contentTypeGroup.addButton(ui->rbIsHTML);
    contentTypeGroup.addButton(ui->rbIsPlainText);
    ColumnChoice::show(ui->pbTextColumn, action->col);
    ui->cbExtendedSet->setChecked(action->extendedSet);
    ui->cbBestEffort->setChecked(action->bestEffort);
    fillEncodingList();
    (action->fixedEncoding ? ui->rbFixedEncoding : ui->rbEncodingInColumn)->setChecked(true);
    (action->isPlainText ? ui->rbIsPlainText : ui->rbIsHTML)->setChecked(true);
    ColumnChoice::show(ui->pbEncodingCol, action->encodingCol);
    ColumnChoice::show(ui->pbContentLanguage, action->httpLanguage);
    ColumnChoice::show(ui->pbTLDHint, action->tldhint);
    ColumnChoice::show(ui->pbHTMLLang, action->langTag);
    ui->pteLanguages->setPlainText(languageListText());
    ui->lePrefix->setText(action->prefix);
    // From here on, changes to the encoding list and the prefix count as the user's edits.
    updatingDisplay = false;
}

// The buttons leave the group before the form's children are destroyed.
Interface_ActionDetectLang::~Interface_ActionDetectLang() = default;

// Item i is encoding number i; the first name equal to the stored one is shown.
void Interface_ActionDetectLang::fillEncodingList()
{
    // Adding the first item to an empty list makes it current and raises currentIndexChanged(0).
    // Without updatingDisplay, that would replace the stored encoding with encodingNames[0].
    for (const char *name : encodingNames)
        ui->cmbEncodings->addItem(QString::fromLatin1(name));
    ui->cmbEncodings->setCurrentIndex(findEncoding(action->encoding));
}

void Interface_ActionDetectLang::commitPendingEdits()
{
    // A prefix still being typed has not raised editingFinished yet, so its slot is run by hand.
    on_lePrefix_editingFinished();
}

void Interface_ActionDetectLang::on_pbTextColumn_clicked()
{
    // With Store::Always, confirming the stored column again still calls propertiesChanged().
    ColumnChoice::choose(this, action, action->col, ui->pbTextColumn, ColumnChoice::Store::Always);
}

void Interface_ActionDetectLang::on_pbEncodingCol_clicked()
{
    ColumnChoice::choose(this, action, action->encodingCol, ui->pbEncodingCol,
                         ColumnChoice::Store::Always);
}

void Interface_ActionDetectLang::on_pbContentLanguage_clicked()
{
    ColumnChoice::choose(this, action, action->httpLanguage, ui->pbContentLanguage,
                         ColumnChoice::Store::Always);
}

void Interface_ActionDetectLang::on_pbTLDHint_clicked()
{
    ColumnChoice::choose(this, action, action->tldhint, ui->pbTLDHint, ColumnChoice::Store::Always);
}

void Interface_ActionDetectLang::on_pbHTMLLang_clicked()
{
    ColumnChoice::choose(this, action, action->langTag, ui->pbHTMLLang,
                         ColumnChoice::Store::Always);
}

void Interface_ActionDetectLang::on_rbIsHTML_clicked()
{
    // No test of updatingDisplay is needed here: clicked comes from the user's click, not from the
    // constructor's setChecked().
    action->isPlainText = false;
    propertiesChanged();
}

void Interface_ActionDetectLang::on_rbIsPlainText_clicked()
{
    action->isPlainText = true;
    propertiesChanged();
}

void Interface_ActionDetectLang::on_cbExtendedSet_clicked(bool checked)
{
    action->extendedSet = checked;
    propertiesChanged();
}

void Interface_ActionDetectLang::on_cbBestEffort_clicked(bool checked)
{
    action->bestEffort = checked;
    propertiesChanged();
}

void Interface_ActionDetectLang::on_rbFixedEncoding_clicked()
{
    // Only the flag changes. The encoding and encodingCol fields keep their values, so switching
    // back loses neither.
    action->fixedEncoding = true;
    propertiesChanged();
}

void Interface_ActionDetectLang::on_rbEncodingInColumn_clicked()
{
    action->fixedEncoding = false;
    propertiesChanged();
}

// The list holds exactly the encodings, so another index names none and is ignored.
void Interface_ActionDetectLang::on_cmbEncodings_currentIndexChanged(int index)
{
    // The index is -1 when the list has no current item.
    if (updatingDisplay || index < 0 || index >= kEncodingNameCount)
        return;
    if (storeIfChanged(action->encoding, QString::fromLatin1(encodingNames[index])))
        propertiesChanged();
}

void Interface_ActionDetectLang::on_lePrefix_editingFinished()
{
    // The action gets the trimmed text while the field keeps what was typed: "  lang_ " is stored
    // as "lang_".
    if (!updatingDisplay && storeIfChanged(action->prefix, ui->lePrefix->text().trimmed()))
        propertiesChanged();
}

UpdateClassWidget *ActionDetectLang::createPropertiesWidget(QWidget *parent)
{
    return newWidget<Interface_ActionDetectLang>(parent, this);
}
