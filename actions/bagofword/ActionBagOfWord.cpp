/*
 * Drives a WordBag and a tokenizer through two passes over the rows. Once a run has started,
 * processNextRow is called again and again, and the counting flag tells it which pass it is in.
 * While the flag is set, a call takes one input row and outputs nothing; the call that finds the
 * input exhausted fixes the columns and goes straight on to the first stored row. Both passes go
 * through collectWords, so a word is folded and stemmed alike when it is counted and when it is
 * mapped. Failures are recorded through failRun, and closeRun releases what the run held.
 */
#include "ActionBagOfWord.h"

#include "UpperCase.h"
#include "common/ActionSupport.h"

#include <pelquora/Cells.h>
#include <pelquora/MainUI.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/Utilities.h>
#include <pelquora/XmlTools.h>

#include <QFile>
#include <QtDebug>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kXmlVersion = 2.08;

// Defaults of the settings.
const QString kColumn = QStringLiteral("text");
const QString kPrefix = QStringLiteral("T_");
const QString kStemmer = QStringLiteral("ENGLISH");
const QString kLanguage = QStringLiteral("Language1");
constexpr int kMode = ActionBagOfWord::FixedStemmer;
constexpr int kMaxWordLen = 40;
constexpr int kMinCount = 42;

// Both callers warn with this text and carry on with a null stemmer, so an unknown algorithm name
// leaves words unstemmed instead of failing the run.
QString stemmerWarning(const QString &name)
{
    return QStringLiteral("Cannot initialize stemmer '%1' with 'UTF_8' encoding.Continuing "
                          "without stemmer.")
        .arg(quotedExcerpt(name));
}

QString missingColumn(const QString &name)
{
    return QStringLiteral("Cannot find column name '%1'.").arg(quotedLine(name));
}

QString cannotWrite(const QString &path)
{
    return QStringLiteral("Cannot write BagOfWord temp file '%1'.").arg(quotedLine(path));
}

QString cannotRead(const QString &path)
{
    return QStringLiteral("Cannot read BagOfWord temp file '%1'.").arg(quotedLine(path));
}

QString outOfMemory()
{
    return QStringLiteral("Not enough memory for the words of BagOfWord.");
}

} // namespace

ActionBagOfWord::ActionBagOfWord(XMLNode node, GlobalParameters *context)
    : TextMiningAction(node, context)
{
    // Pin 0 brings the rows with the text, pin 1 the optional phrase list.
    inputPinCount = 2;
    column = xmltoa(node.getAttribute("column"), kColumn);
    prefix = xmltoa(node.getAttribute("prefix"), kPrefix);
    mode = xmltoi(node.getAttribute("mode"), kMode);
    stemmer = xmltoa(node.getAttribute("stemmer"), kStemmer);
    language = xmltoa(node.getAttribute("language"), kLanguage);
    tfidf = xmltob(node.getAttribute("tfidf"), 0) != 0;
    eol = xmltob(node.getAttribute("eol"), 0) != 0;
    minCount = xmltoi(node.getAttribute("minCount"), kMinCount);
    maxWordLen = xmltoi(node.getAttribute("maxWordLen"), kMaxWordLen);
}

ActionBagOfWord::~ActionBagOfWord()
{
    // Closing has to happen in this destructor: by the time a base class destructor runs, virtual
    // calls no longer reach the closeRun of this class.
    close();
}

const char *ActionBagOfWord::getTypeName()
{
    return "BagOfWord";
}

ActionItem *ActionBagOfWord::createFromXML(XMLNode node, GlobalParameters *context)
{
    // When the object cannot be allocated the answer is null, not an exception.
    return new (std::nothrow) ActionBagOfWord(node, context);
}

QPixmap *ActionBagOfWord::getIcon(double size)
{
    static ActionSupport::PngIcon icon(":/PelquoraTextMining/bagofword.png");
    return icon.at(size);
}

QString ActionBagOfWord::getDescription()
{
    return QStringLiteral("Structure unformatted text using bag-of-word (Author:Tavrelin)");
}

void ActionBagOfWord::showHelp()
{
    openHelp(QStringLiteral("5_9_4_bag_of_word_high_speed_"), QString());
}

QStringList ActionBagOfWord::getCategories()
{
    return ActionSupport::textMiningCategories();
}

QStringList ActionBagOfWord::getKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("unformatted"),  QStringLiteral("bag"),  QStringLiteral("of"),
        QStringLiteral("word"),         QStringLiteral("text"), QStringLiteral("structure"),
        QStringLiteral("unstructured"), QStringLiteral("stem"), QStringLiteral("stemmer")};
    return keywords;
}

void ActionBagOfWord::saveXML(XmlOutStream &out, QString tag)
{
    using namespace ActionSupport;
    // The attribute names and defaults below must match those the constructor reads, or a setting
    // may not come back as it was saved. The tag stays open for them until the closing "/>".
    saveAI(out, tag, kXmlVersion);
    writeAttribute(out, "column", column, kColumn);
    writeAttribute(out, "prefix", prefix, kPrefix);
    writeAttribute(out, "mode", mode, kMode);
    writeAttribute(out, "stemmer", stemmer, kStemmer);
    writeAttribute(out, "language", language, kLanguage);
    writeFlag(out, "tfidf", tfidf, false);
    writeFlag(out, "eol", eol, false);
    writeAttribute(out, "minCount", minCount, kMinCount);
    writeAttribute(out, "maxWordLen", maxWordLen, kMaxWordLen);
    out << "/>\n";
    ActionSupport::xmlStringTool.freeBuffer();
}

void ActionBagOfWord::setRunFunction()
{
    setStep(&ActionBagOfWord::processNextRow);
}

// The output columns are the words found, and these are known only when the last row has been
// counted, so a partial table cannot give the metadata.
char ActionBagOfWord::fullTableRequiredToComputeMetas(int, bool *answer)
{
    *answer = true;
    return 0;
}

const char **ActionBagOfWord::stemmerAlgorithmList()
{
    return SnowballStemmer::algorithmList();
}

// The name is rebuilt from tempFileId at each call, so that id must not change between the opening
// of the file in setUpRun and its removal in closeRun.
QString ActionBagOfWord::tempFilePath() const
{
    if (!globalParameters)
        return QString();
    // The directory is joined as it stands, so that a '%' in its name is not a place-holder.
    return globalParameters->workingDir() +
           QStringLiteral("/BagOfWord_Tmp_%1_%2.gel_pelquora").arg(tempFileId).arg(getIdx());
}

char ActionBagOfWord::initRun()
{
    // This comes first for two reasons: it needs the tempFileId of the previous run to find a file
    // left from it, and it clears the counting flag that is set below.
    closeRun();
    wordBag = std::make_unique<WordBag>();
    rowsOut = rowsIn = 0;
    idf.clear();
    counting = true;
    return 0;
}

char ActionBagOfWord::closeRun()
{
    wordBag.reset();
    phraseDictionary.reset();
    // The tokenizer only borrows the dictionary, so its pointer is dropped together with the
    // owner.
    tokenizer.phrases = nullptr;
    // Every stemmer held is freed, whatever mode says by now.
    currentStemmer = nullptr;
    fixedStemmer.reset();
    stemmerCache.clear();
    // Writer and reader are both closed ahead of the removal further down, because Windows as a
    // rule refuses to delete a file that is still open.
    if (tempWriter.isOpen())
        tempWriter.closeHD(0);
    if (tempReader) {
        tempReader->closeHD();
        tempReader.reset();
    }
    tempMeta.clear();
    idf.clear();
    // zeroCell points into this buffer, so the two are reset together.
    zeroCells.deepReset(64);
    zeroCell = nullptr;
    counting = false;
    // Only a file that this run created is removed: one that was at the path before made the
    // exclusive creation fail and belongs to someone else.
    const QString path = tempFilePath();
    if (tempFileCreated && QFile::exists(path))
        QFile::remove(path);
    tempFileCreated = false;
    return 0;
}

float ActionBagOfWord::computeCompletion() const
{
    // rowsOut stays 0 during the counting pass, which takes the first half of the scale from the
    // upstream action; mapping takes the second half. With 250 of 1000 rows written the answer is
    // 0.625. closeRun leaves both counters alone, so a completed run goes on reporting 1.
    if (rowsOut > 0)
        return 0.5f + 0.5f * (float(rowsOut) / float(rowsIn));
    const ActionItem *upstream = getActionItemOnInPin(0);
    if (!upstream)
        return -1.0f;
    return upstream->completion() * 0.5f;
}

bool ActionBagOfWord::processNextRow()
{
    OneRow *out = getOutputRowForOutputPin(0);
    // Without a reader there are no stored rows to map, as after a failure early in selectColumns,
    // and the step reports the end.
    if (!counting)
        return tempReader ? mapNextRow(*out) : true;
    const OneRow *row = getNextRowFromInPin(0);
    if (!row) {
        counting = false;
        if (!selectColumns(*out))
            return true;
        return mapNextRow(*out);
    }
    // The open writer doubles as the sign that the first row has been dealt with, so setup happens
    // once in a run.
    if (!tempWriter.isOpen() && !setUpRun(*row))
        return true;
    if (!tempWriter.writeToHD(*row))
        return ActionSupport::failRun(*this, QString());
    collectWords(WordBag::CountingPass, *row);
    if (wordBag->outOfMemory())
        return ActionSupport::failRun(*this, outOfMemory());
    // A row is counted here once it is both stored and searched for words; mapNextRow compares
    // this number with the rows it has read back. The false asks for another call.
    ++rowsIn;
    return false;
}

// The first row: stemmer, columns, phrase list, temporary file and output columns. False
// after a failure, which has been recorded.
bool ActionBagOfWord::setUpRun(const OneRow &first)
{
    tempFileId = MainUI::getNearUniqueRandomID();
    currentStemmer = nullptr;
    if (mode == FixedStemmer) {
        // Upper-casing makes the setting independent of the case in which the name was saved.
        fixedStemmer = SnowballStemmer::create(stemmer.toUpper());
        currentStemmer = fixedStemmer.get();
        if (!currentStemmer)
            ActionSupport::warn(stemmerWarning(stemmer));
    } else if (mode == StemmerFromColumn) {
        // Column indexes are looked up on the first row and reused for the others in both passes,
        // so the rows must share one column order.
        languageColumnIndex = first.getIndexOfColumn(language);
        if (languageColumnIndex < 0) {
            ActionSupport::failRun(*this, missingColumn(language));
            return false;
        }
    }
    textColumnIndex = first.getIndexOfColumn(column);
    if (textColumnIndex < 0) {
        ActionSupport::failRun(*this, missingColumn(column));
        return false;
    }
    // collectWords reads the cell as raw UTF-16 units, so a column with a numeric meta-type is
    // refused before any text is read.
    if (first.getMetaType(textColumnIndex).isNumeric()) {
        ActionSupport::failRun(*this, QStringLiteral("Unsupported meta-type for column named '%1' "
                                                     "(please convert to string type first).")
                                          .arg(quotedLine(column)));
        return false;
    }
    // The column checks and the phrase list come before the temporary file is opened, so a failure
    // in them leaves no file behind.
    if (!readPhraseList())
        return false;
    tokenizer.maxWordLen = maxWordLen;
    tokenizer.eol = eol;
    const QString path = tempFilePath();
    if (!tempWriter.openHD(path, globalParameters, -1, 0, QString())) {
        ActionSupport::failRun(*this,
                               QStringLiteral("Cannot open BagOfWord temp file '%1' for write.")
                                   .arg(quotedLine(path)));
        return false;
    }
    tempFileCreated = true;
    // The output row takes over the input's columns here; selectColumns later counts them and puts
    // the word columns after them.
    getOutputRowForOutputPin(0)->copyFrom(first);
    return true;
}

// Reads input pin 1 to its end; no rows, no phrase list. The entries are stored as they are,
// without folding. False when the list did not fit in memory, a failure that has been recorded.
bool ActionBagOfWord::readPhraseList()
{
    phraseDictionary.reset();
    QString scratch;
    for (const OneRow *row = getNextRowFromInPin(1); row; row = getNextRowFromInPin(1)) {
        // Created at the first row, so an empty pin leaves tokenizer.phrases null and the
        // tokenizer takes its plain path without look-ups.
        if (!phraseDictionary)
            phraseDictionary = std::make_unique<StringVectorRBT>(500, -1, 0);
        if (row->getNumberOfColumns() == 0)
            continue;
        // The entries are stored as UTF-8 because the tokenizer looks up byte spans of its encoded
        // text.
        QByteArray phrase = detach(row->col(0, scratch)).toUtf8();
        const int result = phraseDictionary->insert(phrase.data(), phrase.size());
        if (result < 0 && result != StringVectorRBT::Added) {
            ActionSupport::failRun(*this, outOfMemory());
            return false;
        }
    }
    tokenizer.phrases = phraseDictionary.get();
    return true;
}

SnowballStemmer *ActionBagOfWord::stemmerOfRow(const OneRow &row)
{
    // The upper-cased name is the cache key, so "french" and "French" share one stemmer.
    const QString name = upperCase(row.col(languageColumnIndex, languageScratch));
    const auto known = stemmerCache.find(name);
    if (known != stemmerCache.end())
        return known->second.get();
    std::unique_ptr<SnowballStemmer> created = SnowballStemmer::create(name);
    if (!created) {
        ActionSupport::warn(stemmerWarning(name));
        return nullptr;
    }
    // The map owns the stemmer; the pointer handed out stays valid until closeRun clears the map,
    // which covers both passes.
    return stemmerCache.emplace(name, std::move(created)).first->second.get();
}

void ActionBagOfWord::collectWords(WordBag::Pass pass, const OneRow &row)
{
    if (mode == StemmerFromColumn)
        currentStemmer = stemmerOfRow(row);
    wordBag->setStemmer(currentStemmer);
    // The new row is announced before the return for an empty cell, so that a row without text
    // does not pass for a continuation of the one before.
    wordBag->beginRow(pass);
    const unsigned char *units = nullptr;
    const int n = row.col(textColumnIndex, &units);
    if (!units || n == 0)
        return;
    // The cell holds little-endian UTF-16 as bytes. Copying it gives properly aligned units in the
    // byte order of the machine, which the tokenizer can then read as QChar.
    textUnits.resize(std::size_t(n));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(textUnits.data(), units, 2 * std::size_t(n));
#else
    for (int i = 0; i < n; ++i)
        textUnits[std::size_t(i)] = TextCell::unitAt(units, std::size_t(i));
#endif
    tokenizer.collectWords(reinterpret_cast<const QChar *>(textUnits.data()), n, *wordBag);
}

// The end of input pin 0: the words in at least minCount rows become columns, and the
// temporary file is reopened for reading. False after a failure, which has been recorded.
bool ActionBagOfWord::selectColumns(OneRow &out)
{
    // The order of this list is the order of the word columns and of idf. mapNextRow uses the same
    // k for the counts, the weights and the cells, so the three must stay in step.
    const QVector<int> kept = wordBag->keepWords(minCount);
    const int words = wordBag->wordCount();
    inputColumns = out.getNumberOfColumns();
    qDebug("keeping %i out of %i columns (minUsrParam=%i)", int(kept.size()), words, minCount);
    if (kept.isEmpty()) {
        ActionSupport::failRun(*this, QStringLiteral("No columns remaining. No word appears in "
                                                     "more than %1 documents.")
                                          .arg(minCount));
        return false;
    }

    out.setNumberOfColumns(inputColumns + kept.size());
    idf.clear();
    for (int k = 0; k < kept.size(); ++k) {
        const int word = kept[k];
        out.setColName(inputColumns + k, prefix + QString::fromUtf8(wordBag->word(word)));
        out.setMetaType(inputColumns + k, MetaInfo(MetaInfo::NumbersAsText, -1));
        // The natural logarithm of rows over rows with the word: 100 out of 1000 rows give ln 10,
        // about 2.302585. A word present in every row gets 0, and so a weight of 0 throughout.
        if (tfidf)
            idf.append(std::log(double(rowsIn) / double(wordBag->rowsWith(word))));
    }

    const QString path = tempFilePath();
    // The writer is closed before the reader opens the same path, so that the rows are completely
    // written; a failed close therefore ends the run.
    if (!tempWriter.closeHD(0)) {
        ActionSupport::failRun(*this, cannotWrite(path));
        return false;
    }
    // The reader is given the address of tempMeta, a member that outlives it: closeRun destroys
    // the reader before it clears tempMeta.
    tempReader = std::make_unique<CItemHDReader>(&tempMeta, false);
    if (!tempReader->init(globalParameters, path, -1, 1, false, false)) {
        ActionSupport::failRun(*this, cannotRead(path));
        return false;
    }
    // Zero is formatted once per run, in the form the other cells will have. It needs a buffer of
    // its own because outputCells starts over at each mapped row.
    zeroCells.reset();
    zeroCell = tfidf ? bytesFromDouble(zeroCells, 0.0, 6) : bytesFromInt64(zeroCells, 0);
    if (!zeroCell) {
        ActionSupport::failRun(*this, outOfMemory());
        return false;
    }
    return true;
}

// One row of the mapping pass: the stored row's cells, then one cell per kept word. Answers
// as a step function does: true when the run has finished or failed.
bool ActionBagOfWord::mapNextRow(OneRow &out)
{
    const OneRow *row = tempReader->readFromHD();
    if (!row) {
        // A null row can mean the end or a failed read. Comparing the counters also catches a file
        // that ends early without reporting an error.
        if (tempReader->hasError() || rowsOut != rowsIn)
            return ActionSupport::failRun(*this, cannotRead(tempFilePath()));
        return true;
    }
    ActionSupport::passThroughCells(*row, out);
    outputCells.reset();
    collectWords(WordBag::MappingPass, *row);
    if (wordBag->outOfMemory())
        return ActionSupport::failRun(*this, outOfMemory());

    const QVector<int> &counts = wordBag->rowCounts();
    char **cells = out.getAllColForWrite() + inputColumns;
    const int kept = counts.size();
    if (!tfidf) {
        for (int k = 0; k < kept; ++k)
            cells[k] = counts[k] ? bytesFromInt64(outputCells, counts[k]) : zeroCell;
    } else {
        // The total covers the kept words alone. With counts 3 and 1 the first word has frequency
        // 0.75, and an idf of 2.302585 makes its weight about 1.726939.
        qint64 total = 0;
        for (int k = 0; k < kept; ++k)
            total += counts[k];
        // A row without a kept word has weight 0 everywhere.
        const double reciprocal = total ? 1.0 / double(total) : 0.0;
        for (int k = 0; k < kept; ++k) {
            const double weight = double(counts[k]) * reciprocal * idf[k];
            // Testing the weight and not the count lets words with an idf of 0 share the zero cell
            // too.
            cells[k] = weight != 0.0 ? bytesFromDouble(outputCells, weight, 6) : zeroCell;
        }
    }
    // One check after the loops serves both branches: a cell that could not be formatted is null,
    // and the row must not be released with it.
    for (int k = 0; k < kept; ++k)
        if (!cells[k])
            return ActionSupport::failRun(*this, outOfMemory());
    setRowReadyForOutput(0);
    ++rowsOut;
    return false;
}
