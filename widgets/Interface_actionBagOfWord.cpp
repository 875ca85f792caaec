/*
 * Fills a form from a bag-of-words action and writes the user's edits back into that action, which
 * stays the only store of the settings. While the constructor fills the form, updatingDisplay
 * makes the slots for change signals ignore what the code itself sets. Later edits to the options,
 * limits and stemmer pass through storeIfChanged(), and propertiesChanged() follows only if the
 * field took a new value; the mode buttons go through setMode() instead.
 */
#include "Interface_actionBagOfWord.h"
#include "ui_Interface_actionBagOfWord.h"

#include "ColumnChoice.h"
#include "NewWidget.h"
#include "StoreIfChanged.h"

#include "bagofword/ActionBagOfWord.h"

Interface_actionBagOfWord::Interface_actionBagOfWord(QWidget *parent, ActionBagOfWord *action)
    : UpdateClassWidget(parent), ui(std::make_unique<Ui_Interface_actionBagOfWordClass>()),
      action(action), updatingDisplay(true)
{
    // setupUi() connects the on_... slots by name, so from here on setValue() and
    // setCurrentIndex() reach them. updatingDisplay must already be true, or values the form
    // adjusts, such as a limit clamped to its spin box's range, would be written into the action.
    ui->setupUi(this);
    ColumnChoice::show(ui->pbColumnToBag, action->column);
    ui->lePrefixColName->setText(action->prefix);
    switch (action->mode) {
    case ActionBagOfWord::NoStemming:
        // setChecked() emits no clicked(), so showing the mode does not run setMode().
        ui->rbNoStemmer->setChecked(true);
        break;
    case ActionBagOfWord::FixedStemmer:
        ui->rbConstantStemmer->setChecked(true);
        break;
    case ActionBagOfWord::StemmerFromColumn:
        ui->rbVariableStemmer->setChecked(true);
        break;
    default: // the form's choice stays checked; the stored mode stays too
        break;
    }
    fillStemmerList();
    ColumnChoice::show(ui->pbLanguage, action->language);
    ui->cbTFIDF->setChecked(action->tfidf);
    ui->cbEOBL->setChecked(action->eol);
    ui->sbMinWordCount->setValue(action->minCount);
    ui->sbMaxWordLength->setValue(action->maxWordLen);
    updatingDisplay = false;
}

// Defined here, where the form class is complete, because unique_ptr must be able to delete it.
Interface_actionBagOfWord::~Interface_actionBagOfWord() = default;

// The library's names, upper-cased; the last item equal to the stored stemmer is shown.
void Interface_actionBagOfWord::fillStemmerList()
{
    ui->cbStemmer->clear();
    int current = -1;
    // The list ends at a null pointer. Adding the first item to the empty box makes it current and
    // emits a change; without updatingDisplay that would overwrite the stemmer being searched for.
    for (const char *const *name = ActionBagOfWord::stemmerAlgorithmList(); *name; ++name) {
        const QString item = QString::fromUtf8(*name).toUpper();
        // count() is read before the item is added, so it is the item's own index: with "danish",
        // "english" and a stored "ENGLISH", current becomes 1. Without a match it stays -1, and
        // the box shows no selection while the stored name is kept.
        if (item == action->stemmer)
            current = ui->cbStemmer->count();
        ui->cbStemmer->addItem(item);
    }
    ui->cbStemmer->setCurrentIndex(current);
}

void Interface_actionBagOfWord::commitPendingEdits()
{
    if (storeIfChanged(action->prefix, ui->lePrefixColName->text()))
        propertiesChanged();
    if (updatingDisplay)
        return;
    // The limits' slots normally have stored these values already, so the comparison avoids a
    // second notification.
    if (storeIfChanged(action->minCount, ui->sbMinWordCount->value()))
        propertiesChanged();
    if (storeIfChanged(action->maxWordLen, ui->sbMaxWordLength->value()))
        propertiesChanged();
}

void Interface_actionBagOfWord::on_pbColumnToBag_clicked()
{
    ColumnChoice::choose(this, action, action->column, ui->pbColumnToBag,
                         ColumnChoice::Store::WhenChanged);
}

void Interface_actionBagOfWord::on_pbLanguage_clicked()
{
    ColumnChoice::choose(this, action, action->language, ui->pbLanguage,
                         ColumnChoice::Store::WhenChanged);
}

void Interface_actionBagOfWord::on_cbEOBL_clicked(bool checked)
{
    if (storeIfChanged(action->eol, checked))
        propertiesChanged();
}

void Interface_actionBagOfWord::on_cbTFIDF_clicked(bool checked)
{
    if (storeIfChanged(action->tfidf, checked))
        propertiesChanged();
}

void Interface_actionBagOfWord::on_sbMinWordCount_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->minCount, value))
        propertiesChanged();
}

void Interface_actionBagOfWord::on_sbMaxWordLength_valueChanged(int value)
{
    if (!updatingDisplay && storeIfChanged(action->maxWordLen, value))
        propertiesChanged();
}

void Interface_actionBagOfWord::on_cbStemmer_currentIndexChanged(const QString &text)
{
    if (!updatingDisplay && storeIfChanged(action->stemmer, text))
        propertiesChanged();
}

// A click on the radio button already checked stores and notifies again.
void Interface_actionBagOfWord::setMode(int mode)
{
    action->mode = mode;
    propertiesChanged();
}

void Interface_actionBagOfWord::on_rbNoStemmer_clicked()
{
    setMode(ActionBagOfWord::NoStemming);
}

void Interface_actionBagOfWord::on_rbConstantStemmer_clicked()
{
    setMode(ActionBagOfWord::FixedStemmer);
}

void Interface_actionBagOfWord::on_rbVariableStemmer_clicked()
{
    setMode(ActionBagOfWord::StemmerFromColumn);
}

UpdateClassWidget *ActionBagOfWord::createPropertiesWidget(QWidget *parent)
{
    // The result is null when memory runs out, so the caller has to check it.
    return newWidget<Interface_actionBagOfWord>(parent, this);
}
