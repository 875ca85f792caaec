#pragma once

#include <pelquora/UpdateClassWidget.h>

#include <memory>

class ActionPhoneticEncoding;
class Ui_Interface_ActionPhoneticEncoding;

// The property editor of a PhoneticEncoding action. Edits go straight into the action's
// fields, each followed by propertiesChanged(); the maximum length is also copied by
// commitPendingEdits(). The widget does not own the action, which must outlive it.
class Interface_ActionPhoneticEncoding : public UpdateClassWidget
{
    Q_OBJECT

public:
    Interface_ActionPhoneticEncoding(QWidget *parent, ActionPhoneticEncoding *action);
    ~Interface_ActionPhoneticEncoding() override;

    void commitPendingEdits() override;

private slots:
    void on_pbColumns_clicked();
    void on_cbVowels_clicked(bool checked);
    void on_cbConsonants_clicked(bool checked);
    void on_cbAlt_clicked(bool checked);
    void on_sbMaxLength_valueChanged(int value);

private:
    std::unique_ptr<Ui_Interface_ActionPhoneticEncoding> ui;
    ActionPhoneticEncoding *action;
    bool updatingDisplay;
};
