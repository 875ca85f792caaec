#pragma once

#include <pelquora/UpdateClassWidget.h>

#include <memory>

class ActionCorrectSpelling;
class Ui_Interface_ActionCorrectSpelling;

// The property editor of a CorrectSpelling action. Every editor writes into the action at
// once, so commitPendingEdits() has nothing left to copy. The duplicate handling can be
// edited only in the standard user mode, the sort check only while a partition column is set.
// The widget does not own the action, which must outlive it.
class interface_actionCorrectSpelling : public UpdateClassWidget
{
    Q_OBJECT

public:
    interface_actionCorrectSpelling(QWidget *parent, ActionCorrectSpelling *action);
    ~interface_actionCorrectSpelling() override;

    void commitPendingEdits() override;
    void userModeChanged() override;

private slots:
    void on_cmbSimilarity_currentIndexChanged(int index);
    void on_cmRegroupWithHeavyOnly_currentIndexChanged(int index);
    void on_cbMatchAgainstMostRepresentedModality_clicked(bool checked);
    void on_cbCapitalLetters_clicked(bool checked);
    void on_sbLowCount_valueChanged(int value);
    void on_dsbSimilarity_valueChanged(double value);
    void on_sbMaxIter_valueChanged(int value);
    void on_sbMinRegroup_valueChanged(int value);
    void on_cmbDuplicates_currentIndexChanged(int index);
    void on_pbTextVar_clicked();
    void on_pbCountVar_clicked();
    void on_pbPartitionVar_clicked();
    void on_cbCheckSort_clicked(bool checked);
    void on_cbPunctuation_clicked(bool checked);

private:
    void showSortCheck();

    std::unique_ptr<Ui_Interface_ActionCorrectSpelling> ui;
    ActionCorrectSpelling *action;
    bool updatingDisplay;
};
