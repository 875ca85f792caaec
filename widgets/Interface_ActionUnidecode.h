#pragma once

#include <pelquora/UpdateClassWidget.h>

#include <memory>

class ActionUnidecode;
class Ui_Interface_ActionUnidecode;

// The property editor of a Transliterate action. Edits go straight into the action's fields,
// each followed by propertiesChanged(); the two texts are written on every change of their
// text. The replacement text is shown only while the Replace handling is chosen. The widget
// does not own the action, which must outlive it.
class Interface_ActionUnidecode : public UpdateClassWidget
{
    Q_OBJECT

public:
    Interface_ActionUnidecode(QWidget *parent, ActionUnidecode *action);
    ~Interface_ActionUnidecode() override;

    void commitPendingEdits() override;

private slots:
    void on_pbTextCol_clicked();
    void on_cbError_currentIndexChanged(int index);
    void on_leReplace_textChanged(const QString &text);
    void on_lePrefix_textChanged(const QString &text);

private:
    void showReplacement();

    std::unique_ptr<Ui_Interface_ActionUnidecode> ui;
    ActionUnidecode *action;
    bool updatingDisplay;
};
