#pragma once

#include "transliterate/Transliterator.h"

#include "common/TextMiningAction.h"

#include <pelquora/RowBuffer.h>

#include <QString>
#include <QStringList>
#include <QVector>

// Passes every row through and appends, for each chosen text column, its transliteration into
// ASCII. Cells are converted straight from the input's bytes into the action's RowBuffer.
//
// The settings are public fields, written by the constructor and by the settings widget. init()
// builds the process-wide transliteration table; the first step sets up the output and installs
// the step of the following rows; close() frees the run data.
class ActionUnidecode : public TextMiningAction
{
public:
    ActionUnidecode(XMLNode node, GlobalParameters *context);
    ~ActionUnidecode() override;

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

    // The step of the first row, which sets up the output, and that of every later row.
    bool processNextRow();
    bool processFollowingRow();

    int err;             // an UnknownCharacter number; any other acts as Preserve
    QString replacement; // the text of mode Replace
    QString prefix;      // of the new columns' names
    QStringList columns; // the columns to transliterate, in order

private:
    char initRun() override;
    char closeRun() override;
    bool convertRow(const OneRow &in);

    bool tableBuilt_ = false;
    Transliterator transliterator_{0, QString()};
    qint64 rowCounter_ = 0;
    QVector<int> sourceColumns_;
    RowBuffer buffer_{1000};
    QString expandedReplacement_;
};
