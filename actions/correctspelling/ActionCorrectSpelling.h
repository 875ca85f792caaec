#pragma once

#include "ModalityGroup.h"

#include "DamerauLevenshtein.h"
#include "DiceCoefficient.h"
#include "JaroWinkler.h"

#include "common/TextMiningAction.h"

#include <pelquora/RowBuffer.h>

#include <QHash>
#include <QString>
#include <QVector>

// "CorrectSpelling": reads a table of modalities (spellings) with their counts and writes a
// correction table, one row for every modality that is to be replaced by a more frequent,
// similar one. The input is read whole, or one partition at a time when a partition column is
// set; exact duplicates are let through, refused or merged; then the regrouping passes merge
// light groups into similar heavier ones, and each merged name becomes a row.
//
// The settings are plain fields named after their XML attributes; the settings widget writes
// them directly. The run fields live from init() to close(); the groups are owned by the action.
class ActionCorrectSpelling : public TextMiningAction
{
public:
    // What to do with an exact duplicate among the modalities (stored numbers).
    enum DuplicateAction
    {
        LetDuplicatesThrough = 0,
        AbortOnDuplicate = 1,
        MergeDuplicates = 2,
    };
    // The step function's phases (stored in `phase`).
    enum Phase
    {
        SettingUp = 0,
        ReadingRows = 1,
        MergingDuplicates = 2,
        WritingCorrections = 3,
    };

    ActionCorrectSpelling(XMLNode node, GlobalParameters *context);
    ~ActionCorrectSpelling() override;

    const char *getTypeName() override;
    UpdateClassWidget *createPropertiesWidget(QWidget *parent) override;
    QPixmap *getIcon(double size) override;
    QString getDescription() override;
    void showHelp() override;
    QStringList getCategories() override;
    QStringList getKeywords() override;
    QStringList getAlternativeNames() override;
    void saveXML(XmlOutStream &out, QString tag) override;
    void setRunFunction() override;
    ActionItem *createFromXML(XMLNode node, GlobalParameters *context) override;

    // The step function: false to be called again, true when finished or failed.
    bool processNextRow();
    // The regrouping passes over `groups`; true when the run was stopped or failed.
    bool regroupModalities();

    QVector<ModalityGroup *> groups;
    qint8 phase = SettingUp;
    int outGroup = 0;
    int outName = 0;

    bool matchAgainstMostRepresentedModality;
    bool regroupWithHeavyOnly;
    bool checkSort;
    bool removePunctuation;
    int duplicateAction; // a DuplicateAction
    QString partitionVar;
    QString textVar;
    QString countVar;
    int similarityType;
    int lowCount;
    int maxIter;
    int minRegroup;
    double similarityTreshold; // spelled so in the XML too
    bool toCapitalLetters;

    RowBuffer outputCells{2000};
    RowBuffer nameCells{200};
    char *variableNameCell = nullptr;
    DamerauLevenWorkspace damerauLevenWorkspace;
    JaroWinklerWorkspace jaroWinklerWorkspace;
    DiceWorkspace diceWorkspace;
    QHash<QString, int> rowOfText;
    int rowCount = 0;
    int partitionColumn = -1;
    int textColumn = -1;
    int countColumn = -1;
    QString partitionValue;
    bool inDuplicateRun = false;
    // The sum of the counts of the current run of identical texts, held only when it is written.
    long long duplicateRunCount = 0;

private:
    char initRun() override;
    char closeRun() override;
    bool setUp();
    bool writePlaceholderRow(OneRow *in);
    bool checkColumns(const OneRow &in);
    bool addRow(const OneRow &in);
    bool endOfBlock();
    bool startRegrouping();
    bool mergeNextDuplicate();
    bool writeNextCorrection();
    void advanceToNextMergedGroup();
    void flushDuplicateRun();
    void writeRow(const QString &before, const QString &after, int count, double similarity);
    void writePartitionCell(OneRow &out, bool placeholder);
    const QString &partitionOf(const OneRow &in, QString &scratch) const;
    void takePartition(const OneRow &in);
    void noteCountHeld();

    // The partition column's type, its value as a number when the type is numeric, and whether
    // the current block has no value at all.
    MetaInfo partitionMeta;
    double partitionNumber = 0.0;
    bool partitionMissing = false;
    // A count was held at the 32-bit limit during this run (warned once).
    bool countHeldWarned = false;
};
