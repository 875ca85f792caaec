/*
 * Runs a language detector over one text column of a row stream and adds its findings to each row.
 * The constructor reads the settings from XML and saveXML writes them back. initRun arms the first
 * row, on which processNextRow has setUpOutput resolve column names to indexes and lay out the
 * output; later rows work from those indexes. Each row then gathers its hints, calls detect() into
 * result_ and stores three language names, while the numeric cells keep pointing into result_.
 * Setup must therefore succeed before a row is detected, and the action object must stay in place
 * for the whole run.
 */
#include "detectlang/ActionDetectLang.h"

#include "UpperCase.h"
#include "common/ActionSupport.h"
#include "detectlang/EncodingNames.h"

#include <pelquora/Cells.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/Utilities.h>
#include <pelquora/XmlTools.h>

#include <new>

namespace {

constexpr double kXmlVersion = 2.08;
constexpr int kNewColumns = 11;

// Defaults of the settings.
const QString kCol = QStringLiteral("text");
const QString kEncoding = QStringLiteral("UTF8");
const QString kEncodingCol = QStringLiteral("encoding");
const QString kHttpLanguage = QStringLiteral("content-language");
const QString kTldHint = QStringLiteral("tld-hint");
const QString kLangTag = QStringLiteral("langTag");

// The new columns, after the input's, in order.
const char *const kColumnNames[kNewColumns] = {
    "Language1",         "Language2",  "Language3",         "percent1",
    "percent2",          "percent3",   "normalized_score1", "normalized_score2",
    "normalized_score3", "text_bytes", "is_reliable"};
// Indexes into kColumnNames: 0 to 2 are text, 3 to 8 are doubles, 9 and 10 are Key integers. They
// must change together with the name list and the pointer list in setUpOutput.
constexpr int kFirstNumeric = 3;
constexpr int kFirstKey = 9;

QString notFound(const QString &column)
{
    return QStringLiteral("Cannot find column '%1' on pin 0.").arg(quotedLine(column));
}

} // namespace

ActionDetectLang::ActionDetectLang(XMLNode node, GlobalParameters *context)
    : TextMiningAction(node, context)
{
    // Each fallback here is also the default that saveXML passes for the same attribute, so keep
    // the two in step.
    col = xmltoa(node.getAttribute("col"), kCol);
    extendedSet = xmltob(node.getAttribute("extendedSet"), 0);
    bestEffort = xmltob(node.getAttribute("bestEffort"), 0);
    fixedEncoding = xmltob(node.getAttribute("fixedEncoding"), 1);
    encoding = xmltoa(node.getAttribute("encoding"), kEncoding);
    encodingCol = xmltoa(node.getAttribute("encodingCol"), kEncodingCol);
    isPlainText = !xmltob(node.getAttribute("isHTML"), 0);
    httpLanguage = xmltoa(node.getAttribute("httpLanguage"), kHttpLanguage);
    tldhint = xmltoa(node.getAttribute("tldhint"), kTldHint);
    langTag = xmltoa(node.getAttribute("langTag"), kLangTag);
    prefix = xmltoa(node.getAttribute("prefix"), QString());
}

ActionDetectLang::~ActionDetectLang() = default;

const char *ActionDetectLang::getTypeName()
{
    return "DetectLang";
}

QPixmap *ActionDetectLang::getIcon(double size)
{
    static ActionSupport::PngIcon icon(":/PelquoraTextMining/mouth.png");
    return icon.at(size);
}

QString ActionDetectLang::getDescription()
{
    return QStringLiteral("Detect text language");
}

void ActionDetectLang::showHelp()
{
    openHelp(QStringLiteral("5_9_3_detect_language_high_spe"), QString());
}

QStringList ActionDetectLang::getCategories()
{
    return ActionSupport::textMiningCategories();
}

QStringList ActionDetectLang::getKeywords()
{
    static const QStringList keywords = {QStringLiteral("detect"), QStringLiteral("language"),
                                         QStringLiteral("text"),   QStringLiteral("english"),
                                         QStringLiteral("french"), QStringLiteral("spanish")};
    return keywords;
}

void ActionDetectLang::saveXML(XmlOutStream &out, QString tag)
{
    using namespace ActionSupport;
    saveAI(out, tag, kXmlVersion);
    writeAttribute(out, "col", col, kCol);
    writeFlag(out, "extendedSet", extendedSet, false);
    writeFlag(out, "bestEffort", bestEffort, false);
    writeFlag(out, "fixedEncoding", fixedEncoding, true);
    writeAttribute(out, "encoding", encoding, kEncoding);
    writeAttribute(out, "encodingCol", encodingCol, kEncodingCol);
    // The XML holds the opposite of the field: a default of false for isHTML matches the
    // constructor's default of plain text.
    writeFlag(out, "isHTML", !isPlainText, false);
    writeAttribute(out, "httpLanguage", httpLanguage, kHttpLanguage);
    writeAttribute(out, "tldhint", tldhint, kTldHint);
    writeAttribute(out, "langTag", langTag, kLangTag);
    writeAttribute(out, "prefix", prefix, QString());
    out << "/>";
}

// Makes the next step look up the columns again, since a new run may bring an input with another
// layout. Rows count from 0, and the error messages number them that way.
char ActionDetectLang::initRun()
{
    firstRow_ = true;
    rowCounter_ = 0;
    return 0;
}

char ActionDetectLang::closeRun()
{
    return 0;
}

void ActionDetectLang::setRunFunction()
{
    setStep(&ActionDetectLang::processNextRow);
}

char ActionDetectLang::canRunInParallel(QString, bool *answer)
{
    *answer = true;
    return 0;
}

ActionItem *ActionDetectLang::createFromXML(XMLNode node, GlobalParameters *context)
{
    // Gives null instead of throwing when the object itself cannot be allocated.
    return new (std::nothrow) ActionDetectLang(node, context);
}

// Finds the columns of the first row; false after a failure, which has been recorded. A
// missing text column in a run that has failed already adds no message.
bool ActionDetectLang::findColumns(const OneRow &in)
{
    textColumn_ = in.getIndexOfColumn(col);
    if (textColumn_ < 0) {
        const bool failedAlready =
            globalParameters && globalParameters->runState == GlobalParameters::Failed;
        ActionSupport::failRun(*this, failedAlready ? QString() : notFound(col));
        return false;
    }
    // -1 tells processNextRow to keep the fixed encoding for every row.
    encodingColumn_ = -1;
    if (fixedEncoding) {
        // Checked once per run. The name is matched as written, without the upper-casing that
        // names from a column get.
        fixedEncodingNumber_ = findEncoding(encoding);
        if (fixedEncodingNumber_ < 0) {
            ActionSupport::failRun(
                *this, QStringLiteral("Invalid Encoding: '%1'.").arg(quotedExcerpt(encoding)));
            return false;
        }
    } else {
        // Only a starting value: processNextRow replaces it with the encoding named in each row.
        fixedEncodingNumber_ = kUtf8Encoding;
        encodingColumn_ = in.getIndexOfColumn(encodingCol);
        if (encodingColumn_ < 0) {
            ActionSupport::failRun(*this, notFound(encodingCol));
            return false;
        }
    }
    // Pairs each setting with the member that receives its index; the references let the loop
    // assign the members directly.
    const struct
    {
        const QString &name;
        int &column;
    } hints[] = {{httpLanguage, httpColumn_}, {tldhint, tldColumn_}, {langTag, langColumn_}};
    for (const auto &hint : hints) {
        // An empty setting gives -1, which switches the hint off. A non-empty name that the input
        // lacks fails the run, and that includes the default names.
        hint.column = hint.name.isEmpty() ? -1 : in.getIndexOfColumn(hint.name);
        if (!hint.name.isEmpty() && hint.column < 0) {
            ActionSupport::failRun(*this, notFound(hint.name));
            return false;
        }
    }
    return true;
}

// First row: finds the columns and sets up the output's columns; false after a failure.
bool ActionDetectLang::setUpOutput(const OneRow &in)
{
    if (!findColumns(in))
        return false;

    OneRow &out = *getOutputRowForOutputPin(0);
    // The input's columns keep indexes 0 to n - 1 and the new ones start at n. With 4 input
    // columns the output has 15: language names at 4 to 6, doubles at 7 to 12 and the Key columns
    // at 13 and 14.
    out.copyFrom(in);
    const int n = in.getNumberOfColumns();
    out.setNumberOfColumns(n + kNewColumns);
    for (int i = 0; i < kNewColumns; ++i) {
        out.setColName(n + i, prefix + QLatin1String(kColumnNames[i]));
        if (i >= kFirstNumeric)
            out.setMetaType(n + i, MetaInfo(i < kFirstKey ? MetaInfo::Double : MetaInfo::Key, -1));
    }
    // Same order as kColumnNames from kFirstNumeric on: 11 - 3 = 8 entries. These cells are set
    // once per run; detect() overwrites result_ for each row, so they show the new values without
    // another setCol.
    char *const numbers[] = {reinterpret_cast<char *>(&result_.percent[0]),
                             reinterpret_cast<char *>(&result_.percent[1]),
                             reinterpret_cast<char *>(&result_.percent[2]),
                             reinterpret_cast<char *>(&result_.normalizedScore[0]),
                             reinterpret_cast<char *>(&result_.normalizedScore[1]),
                             reinterpret_cast<char *>(&result_.normalizedScore[2]),
                             reinterpret_cast<char *>(&result_.textBytes),
                             reinterpret_cast<char *>(&result_.isReliable)};
    for (int i = 0; i < kNewColumns - kFirstNumeric; ++i)
        out.setCol(n + kFirstNumeric + i, numbers[i]);
    flags_ = bestEffort ? LanguageDetector::kBestEffortFlag : 0;
    return true;
}

// Returns false once a row has been handed over, and true when the run is over, either at the end
// of the input or after a failure.
bool ActionDetectLang::processNextRow()
{
    OneRow *in = getNextRowFromInPin(0);
    if (!in) {
        close();
        return true;
    }
    if (firstRow_) {
        // Cleared before the setup, so a setup that fails is not tried again.
        firstRow_ = false;
        if (!setUpOutput(*in))
            return true;
    }

    // A separate copy of the bytes, because scratch_ is reused below for the encoding and hint
    // cells.
    const QByteArray text = in->col(textColumn_, scratch_).toUtf8();
    LanguageHints hints;
    hints.encoding = fixedEncodingNumber_;
    hints.language = LanguageDetector::kUnknownLanguage;
    if (encodingColumn_ >= 0) {
        // Upper-cased because findEncoding is case-sensitive: utf8 in a cell finds UTF8.
        const QString name = upperCase(in->col(encodingColumn_, scratch_));
        hints.encoding = findEncoding(name);
        // The two-argument arg() fills both places in one pass, so a percent sign in the cell's
        // text is not taken for a placeholder.
        if (hints.encoding < 0)
            return ActionSupport::failRun(
                *this, QStringLiteral("Invalid Encoding: '%2' on row %1.")
                           .arg(QString::number(rowCounter_), quotedExcerpt(name)));
    }
    // Declared outside the if, like topLevelDomain below, because hints keeps a pointer to it
    // until detect() returns.
    QByteArray contentLanguage;
    if (httpColumn_ >= 0) {
        contentLanguage = in->col(httpColumn_, scratch_).toUtf8();
        hints.contentLanguage = &contentLanguage;
    }
    QByteArray topLevelDomain;
    if (tldColumn_ >= 0) {
        topLevelDomain = in->col(tldColumn_, scratch_).toUtf8();
        hints.topLevelDomain = &topLevelDomain;
    }
    // A name that the detector does not know gives kUnknownLanguage, the same as having no hint
    // column.
    if (langColumn_ >= 0)
        hints.language =
            LanguageDetector::languageFromName(in->col(langColumn_, scratch_).toUtf8());
    LanguageDetector::detect(text, isPlainText, hints, flags_, result_);

    OneRow &out = *getOutputRowForOutputPin(0);
    ActionSupport::passThroughCells(*in, out);
    // Starts the row's text storage afresh, so the names of the previous row must have been taken
    // by now.
    buffer_.reset();
    const int n = in->getNumberOfColumns();
    for (int i = 0; i < 3; ++i) {
        char *cell = bytesFromQString(buffer_, LanguageDetector::languageName(result_.language[i]));
        if (!cell)
            return ActionSupport::failRun(
                *this, QStringLiteral("Not enough memory for row %1.").arg(rowCounter_));
        out.setCol(n + i, cell);
    }
    setRowReadyForOutput(0);
    // Counted after the row is handed over, so a failure message carries the zero-based index of
    // the row at fault.
    ++rowCounter_;
    return false;
}
