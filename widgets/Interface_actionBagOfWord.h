#pragma once

#include <pelquora/UpdateClassWidget.h>

#include <memory>

class ActionBagOfWord;
class Ui_Interface_actionBagOfWordClass;

// The property editor of a BagOfWord action. Edits go straight into the action's fields, each
// followed by propertiesChanged(), except the prefix, which reaches the action only through
// commitPendingEdits(); that also copies the two limits. The widget does not own the action,
// which must outlive it.
class Interface_actionBagOfWord : public UpdateClassWidget
{
    Q_OBJECT

public:
    Interface_actionBagOfWord(QWidget *parent, ActionBagOfWord *action);
    ~Interface_actionBagOfWord() override;

    void commitPendingEdits() override;

private slots:
    void on_pbColumnToBag_clicked();
    void on_cbEOBL_clicked(bool checked);
    void on_cbTFIDF_clicked(bool checked);
    void on_sbMinWordCount_valueChanged(int value);
    void on_sbMaxWordLength_valueChanged(int value);
    void on_cbStemmer_currentIndexChanged(const QString &text);
    void on_rbNoStemmer_clicked();
    void on_rbConstantStemmer_clicked();
    void on_rbVariableStemmer_clicked();
    void on_pbLanguage_clicked();

private:
    void setMode(int mode);
    void fillStemmerList();

    std::unique_ptr<Ui_Interface_actionBagOfWordClass> ui;
    ActionBagOfWord *action;
    bool updatingDisplay;
};
