#pragma once

#include "Metaphone3.h"

#include "common/TextMiningAction.h"

#include <pelquora/RowBuffer.h>

#include <QString>
#include <QStringList>
#include <QVector>

// Passes every row through and appends, for each chosen text column, the primary phonetic key
// of its text and, with outputAlt, its alternate key: first the primary keys of all columns in
// the order of `columns`, then their alternate keys in the same order.
//
// The settings are public fields, written by the constructor and by the settings widget. init()
// arms the first row, which hands the settings to the encoder and sets up the output columns;
// close() frees the run data.
class ActionPhoneticEncoding : public TextMiningAction
{
public:
    ActionPhoneticEncoding(XMLNode node, GlobalParameters *context);
    ~ActionPhoneticEncoding() override;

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

    // The step of every row.
    bool processNextRow();

    QStringList columns; // the text columns to encode, in order
    bool encodeVowels;   // non-initial vowels are encoded
    bool encodeExact;    // consonants are encoded exactly
    bool outputAlt;      // the alternate keys are appended too
    int maxLength;       // of each key; below 1 counts as 1

private:
    char initRun() override;
    char closeRun() override;
    bool setUpOutput(const OneRow &in, OneRow &out);

    bool firstRow_ = false;
    QVector<int> sourceColumns_;
    RowBuffer buffer_{0};
    Metaphone3 encoder_;
    QString scratch_;
};
