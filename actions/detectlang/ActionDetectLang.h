#pragma once

#include "detectlang/LanguageDetector.h"

#include "common/TextMiningAction.h"

#include <pelquora/RowBuffer.h>

#include <QString>

// Passes every row through and appends eleven columns on the language of a text column: the
// three most likely languages, their percentages and normalised scores, the bytes scored and a
// reliability flag. Hints may come from other columns of the row; the text's encoding is fixed or
// read from a column.
//
// The settings are public fields, written by the constructor and by the settings widget. The run
// data lives from init() to the end of the run; the eight numeric output cells point at the
// action's own result fields, so the host must take each row before the next step.
class ActionDetectLang : public TextMiningAction
{
public:
    ActionDetectLang(XMLNode node, GlobalParameters *context);
    ~ActionDetectLang() override;

    const char *getTypeName() override;
    // Defined beside the settings widget.
    UpdateClassWidget *createPropertiesWidget(QWidget *parent) override;
    QPixmap *getIcon(double size) override;
    QString getDescription() override;
    void showHelp() override;
    QStringList getCategories() override;
    QStringList getKeywords() override;
    void saveXML(XmlOutStream &out, QString tag) override;
    void setRunFunction() override;
    char canRunInParallel(QString reason, bool *answer) override;
    ActionItem *createFromXML(XMLNode node, GlobalParameters *context) override;

    // The step function: one input row, one output row.
    bool processNextRow();

    QString col;
    bool extendedSet; // saved and edited; the detection does not depend on it
    bool bestEffort;
    bool fixedEncoding;
    QString encoding;     // one of encodingNames, while fixedEncoding
    QString encodingCol;  // the column of each row's encoding name, otherwise
    bool isPlainText;     // saved inverted, as isHTML
    QString httpLanguage; // hint columns; empty: no such hint
    QString tldhint;
    QString langTag;
    QString prefix;

private:
    char initRun() override;
    char closeRun() override;
    bool setUpOutput(const OneRow &in);
    bool findColumns(const OneRow &in);

    bool firstRow_ = true;
    int textColumn_ = -1;
    int encodingColumn_ = -1;
    int httpColumn_ = -1;
    int tldColumn_ = -1;
    int langColumn_ = -1;
    int fixedEncodingNumber_ = 0;
    int flags_ = 0;
    LanguageDetection result_;
    qint64 rowCounter_ = 0;
    RowBuffer buffer_{200};
    // A row's cells read as text; kept, so that its memory serves the next row.
    QString scratch_;
};
