#pragma once

#include "BagOfWordTokenizer.h"
#include "SnowballStemmer.h"
#include "WordBag.h"

#include "common/TextMiningAction.h"

#include <pelquora/RowBuffer.h>
#include <pelquora/RowFiles.h>

#include "StringVectorRBT.h"

#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

// The "BagOfWord" action: one numeric column per word of a text column that occurs in at
// least minCount rows, holding the word's count in the row or its TF/IDF weight. Words may be
// stemmed by one Snowball algorithm or by the one named in a column of each row; the table on
// input pin 1, when it has rows, lists phrases that stay whole.
//
// A run reads input pin 0 twice: the counting pass stores every row in a temporary row file in
// the working directory while it counts the rows of each word; the end of the input fixes the
// columns; the mapping pass reads the file back and writes one row per call. Run data lives
// from init() to close(); close() may be called any number of times.
class ActionBagOfWord : public TextMiningAction
{
public:
    enum StemMode
    {
        NoStemming = 0,
        FixedStemmer = 1,
        StemmerFromColumn = 2, // any other value: no stemming
    };

    ActionBagOfWord(XMLNode node, GlobalParameters *context);
    ~ActionBagOfWord() override;

    const char *getTypeName() override;
    UpdateClassWidget *createPropertiesWidget(QWidget *parent) override;
    QPixmap *getIcon(double size) override;
    QString getDescription() override;
    void showHelp() override;
    QStringList getCategories() override;
    QStringList getKeywords() override;
    void saveXML(XmlOutStream &out, QString tag) override;
    void setRunFunction() override;
    float computeCompletion() const override;
    char fullTableRequiredToComputeMetas(int pin, bool *answer) override;
    ActionItem *createFromXML(XMLNode node, GlobalParameters *context) override;

    // The stemming library's algorithm names (lower case, owned by the library), for the
    // settings widget, which shows them upper-cased.
    static const char **stemmerAlgorithmList();

    // The temporary row file of the current or last run; empty without a run context.
    QString tempFilePath() const;

    bool processNextRow();

    // Settings, also written by the settings widget.
    QString column;
    QString prefix;
    QString stemmer;
    QString language;
    int mode;
    int maxWordLen;
    bool tfidf;
    bool eol;
    int minCount;

private:
    char initRun() override;
    char closeRun() override;
    bool setUpRun(const OneRow &first);
    bool readPhraseList();
    void collectWords(WordBag::Pass pass, const OneRow &row);
    SnowballStemmer *stemmerOfRow(const OneRow &row);
    bool selectColumns(OneRow &out);
    bool mapNextRow(OneRow &out);

    SnowballStemmer *currentStemmer = nullptr;
    std::unique_ptr<SnowballStemmer> fixedStemmer;
    std::map<QString, std::unique_ptr<SnowballStemmer>> stemmerCache;

    RowBuffer outputCells{100000};
    RowBuffer zeroCells{64}; // the one cell of every zero count or weight of a run
    char *zeroCell = nullptr;
    CItemHDWriter tempWriter;
    std::unique_ptr<CItemHDReader> tempReader;
    PinOutMetaData tempMeta;
    bool tempFileCreated = false;
    bool counting = false;

    quint64 rowsOut = 0;
    quint64 rowsIn = 0;
    quint64 tempFileId = 0;

    std::unique_ptr<WordBag> wordBag;
    std::unique_ptr<StringVectorRBT> phraseDictionary;
    BagOfWordTokenizer tokenizer;
    std::vector<char16_t> textUnits;
    QString languageScratch;
    QVector<double> idf;
    int textColumnIndex = -1;
    int languageColumnIndex = -1;
    int inputColumns = 0;
};
