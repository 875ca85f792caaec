#pragma once

#include <pelquora/UpdateClassWidget.h>

#include <QButtonGroup>

#include <memory>

class ActionDetectLang;
class Ui_Interface_ActionDetectLang;

// The property editor of a DetectLang action: its settings on the first tab, and two
// reference pages, the encodings and the languages that the detector knows. Edits go straight
// into the action's fields, each followed by propertiesChanged(); the prefix is written when its
// editing finishes or by commitPendingEdits(). The widget does not own the action, which must
// outlive it.
class Interface_ActionDetectLang : public UpdateClassWidget
{
    Q_OBJECT

public:
    Interface_ActionDetectLang(QWidget *parent, ActionDetectLang *action);
    ~Interface_ActionDetectLang() override;

    void commitPendingEdits() override;

private slots:
    void on_rbIsHTML_clicked();
    void on_rbIsPlainText_clicked();
    void on_pbTextColumn_clicked();
    void on_cbExtendedSet_clicked(bool checked);
    void on_cbBestEffort_clicked(bool checked);
    void on_cmbEncodings_currentIndexChanged(int index);
    void on_rbFixedEncoding_clicked();
    void on_rbEncodingInColumn_clicked();
    void on_pbEncodingCol_clicked();
    void on_pbContentLanguage_clicked();
    void on_pbTLDHint_clicked();
    void on_pbHTMLLang_clicked();
    void on_lePrefix_editingFinished();

private:
    void fillEncodingList();

    std::unique_ptr<Ui_Interface_ActionDetectLang> ui;
    ActionDetectLang *action;
    bool updatingDisplay;
    QButtonGroup contentTypeGroup;
};
