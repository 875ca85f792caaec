/*
 * Reads a table of texts and counts, groups the texts that resemble one another and writes a row
 * for each text to be replaced by its group's reference name. The run is a state machine held in
 * `phase`: set up, read one row per step into `groups`, fold duplicates if wanted, regroup, then
 * write corrections one name per step. With a partition column, the phases after setup repeat for
 * each block of rows with the same value. A step returns true once the run has ended, by success
 * or failure, and false to be called again.
 */
#include "ActionCorrectSpelling.h"

#include "Regrouping.h"

#include "UpperCase.h"
#include "common/ActionSupport.h"

#include <pelquora/Cells.h>
#include <pelquora/MainUI.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/Utilities.h>
#include <pelquora/XmlTools.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kXmlVersion = 2.08;
// Counted in UTF-16 units, as QString::truncate() does. Texts that differ only beyond this length
// become identical, and so count as duplicates.
constexpr int kMaxNameLength = 256;

// The settings' defaults: what an absent attribute gives, and what saveXML leaves out.
constexpr bool kMatchAgainstMostRepresentedModality = false;
constexpr bool kRegroupWithHeavyOnly = false;
constexpr bool kCheckSort = true;
constexpr bool kRemovePunctuation = true;
constexpr int kDuplicateAction = ActionCorrectSpelling::AbortOnDuplicate;
const QString kPartitionVar;
const QString kTextVar = QStringLiteral("Text");
const QString kCountVar = QStringLiteral("count");
constexpr int kSimilarityType = 0;
constexpr int kLowCount = 200;
constexpr int kMaxIter = 1;
constexpr int kMinRegroup = 200;
constexpr double kSimilarityTreshold = 0.93;
constexpr bool kToCapitalLetters = true;

// The older attribute that duplicateAction replaced; only read.
constexpr bool kCheckDuplicates = true;

// Passes the action's run state, progress and counter to the regrouping.
class ActionMonitor : public RegroupingMonitor
{
public:
    // Keeps references only, so both the action and the flag must outlive the regrouping call.
    ActionMonitor(ActionItem &action, bool &countHeld) : action(action), held(countHeld) {}

    bool stopRequested() override
    {
        // Without global parameters there is no run state to watch, and a stop is never reported.
        return action.globalParameters &&
               action.globalParameters->runState != GlobalParameters::Running;
    }
    void heartbeat() override { action.hostCounter = 10; }
    void progress(const QString &message) override { MainUI::addLog(MainUI::LogInfo, message); }
    void countHeld() override { held = true; }

private:
    ActionItem &action;
    bool &held;
};

// By reference name, in the order of UTF-16 units. Identical texts end up side by side; which of
// them comes first does not matter, since they are all folded into one.
void sortGroupsByText(QVector<ModalityGroup *> &groups)
{
    std::sort(groups.begin(), groups.end(), [](const ModalityGroup *a, const ModalityGroup *b) {
        return a->names.first() < b->names.first();
    });
}

} // namespace

ActionCorrectSpelling::ActionCorrectSpelling(XMLNode node, GlobalParameters *context)
    : TextMiningAction(node, context)
{
    similarityType = xmltoi(node.getAttribute("similarityType"), kSimilarityType);
    lowCount = xmltoi(node.getAttribute("lowCount"), kLowCount);
    similarityTreshold = xmltof(node.getAttribute("similarityTreshold"), kSimilarityTreshold);
    maxIter = xmltoi(node.getAttribute("maxIter"), kMaxIter);
    minRegroup = xmltoi(node.getAttribute("minRegroup"), kMinRegroup);
    matchAgainstMostRepresentedModality =
        xmltob(node.getAttribute("matchAgainstMostRepresentedModality"),
               kMatchAgainstMostRepresentedModality);
    toCapitalLetters = xmltob(node.getAttribute("toCapitalLetters"), kToCapitalLetters);
    // Read before checkDuplicates, which overrides it: when that older attribute is off,
    // duplicates pass whatever duplicateAction says.
    duplicateAction = xmltoi(node.getAttribute("duplicateAction"), kDuplicateAction);
    // The older setting: a document that turned the duplicate check off keeps it off.
    if (!xmltob(node.getAttribute("checkDuplicates"), kCheckDuplicates))
        duplicateAction = LetDuplicatesThrough;
    checkSort = xmltob(node.getAttribute("checkSort"), kCheckSort);
    removePunctuation = xmltob(node.getAttribute("removePunctuation"), kRemovePunctuation);
    regroupWithHeavyOnly = xmltob(node.getAttribute("regroupWithHeavyOnly"), kRegroupWithHeavyOnly);
    textVar = xmltoa(node.getAttribute("textVar"), kTextVar);
    countVar = xmltoa(node.getAttribute("countVar"), kCountVar);
    partitionVar = xmltoa(node.getAttribute("partitionVar"), kPartitionVar);
}

ActionCorrectSpelling::~ActionCorrectSpelling()
{
    // Frees the groups of a run that was not closed. The call has to be made here, while
    // closeRun() of this class can still be reached; in the base destructor it would be pure
    // virtual.
    close();
}

const char *ActionCorrectSpelling::getTypeName()
{
    return "CorrectSpelling";
}

QPixmap *ActionCorrectSpelling::getIcon(double size)
{
    static ActionSupport::PngIcon icon(":/PelquoraTextMining/checkSpelling.png");
    return icon.at(size);
}

QString ActionCorrectSpelling::getDescription()
{
    return QStringLiteral("Correct spelling mistakes in text");
}

void ActionCorrectSpelling::showHelp()
{
    openHelp(QStringLiteral("5_9_1_correct_spelling_high_sp"), QString());
}

QStringList ActionCorrectSpelling::getCategories()
{
    return {QStringLiteral("200_Cleaning"), QStringLiteral("350_Text Mining")};
}

QStringList ActionCorrectSpelling::getKeywords()
{
    static const QStringList keywords = {"correct", "spelling", "mistakes", "word",  "text",
                                         "jaro",    "winkler",  "Damerau",  "leven", "dice"};
    return keywords;
}

QStringList ActionCorrectSpelling::getAlternativeNames()
{
    return {QStringLiteral("PelquoraPluginDorvanth.CorrectSpelling")};
}

void ActionCorrectSpelling::saveXML(XmlOutStream &out, QString tag)
{
    using namespace ActionSupport;
    saveAI(out, tag, kXmlVersion);
    // These three settings are written even at their defaults, unlike the ones below.
    out << " similarityType='" << similarityType << "' lowCount='" << lowCount
        << "' similarityTreshold='" << similarityTreshold << "'";
    writeFlag(out, "matchAgainstMostRepresentedModality", matchAgainstMostRepresentedModality,
              kMatchAgainstMostRepresentedModality);
    writeAttribute(out, "maxIter", maxIter, kMaxIter);
    writeAttribute(out, "minRegroup", minRegroup, kMinRegroup);
    writeFlag(out, "toCapitalLetters", toCapitalLetters, kToCapitalLetters);
    // checkDuplicates is not written, because the constructor has already turned it into a
    // duplicateAction; a saved document carries only the newer setting.
    writeAttribute(out, "duplicateAction", duplicateAction, kDuplicateAction);
    writeFlag(out, "checkSort", checkSort, kCheckSort);
    // Written only when set, and always with a blank after its equals sign.
    if (regroupWithHeavyOnly)
        out << " regroupWithHeavyOnly= '1'";
    writeFlag(out, "removePunctuation", removePunctuation, kRemovePunctuation);
    writeAttribute(out, "textVar", textVar, kTextVar);
    writeAttribute(out, "countVar", countVar, kCountVar);
    writeAttribute(out, "partitionVar", partitionVar, kPartitionVar);
    out << "/>\n";
}

ActionItem *ActionCorrectSpelling::createFromXML(XMLNode node, GlobalParameters *context)
{
    // Gives null when the object itself cannot be allocated; an exception thrown by the
    // constructor still passes through.
    return new (std::nothrow) ActionCorrectSpelling(node, context);
}

char ActionCorrectSpelling::initRun()
{
    phase = SettingUp;
    // Counted over the whole run and not reset between partition blocks, so that a duplicate
    // message names rows of the input table.
    rowCount = 0;
    // -1 stands for an unpartitioned input. checkColumns() replaces it only when a partition
    // variable is set, and the later steps test this index.
    partitionColumn = -1;
    countHeldWarned = false;
    return 0;
}

char ActionCorrectSpelling::closeRun()
{
    // Also called between two partition blocks, so it drops the block's data but leaves the phase,
    // the columns and the row counter alone. Null entries left by mergeNextDuplicate() do no harm,
    // since deleting null does nothing.
    rowOfText.clear();
    qDeleteAll(groups);
    groups.clear();
    return 0;
}

void ActionCorrectSpelling::setRunFunction()
{
    setStep(&ActionCorrectSpelling::processNextRow);
}

bool ActionCorrectSpelling::processNextRow()
{
    switch (phase) {
    case SettingUp:
        return setUp();
    case ReadingRows: {
        const OneRow *in = getNextRowFromInPin(0);
        QString scratch;
        // The first row of the next block is not added here. It stays the pin's current row, and
        // writeNextCorrection() fetches it again once this block is written.
        if (in && (partitionColumn < 0 || partitionOf(*in, scratch) == partitionValue))
            return addRow(*in);
        return endOfBlock();
    }
    case MergingDuplicates:
        return mergeNextDuplicate();
    default:
        return writeNextCorrection();
    }
}

bool ActionCorrectSpelling::setUp()
{
    OneRow *out = getOutputRowForOutputPin(0);
    const bool partitioned = !partitionVar.isEmpty();
    // The sixth column exists only with a partition variable, so each write to column 5 depends on
    // the same condition.
    out->setNumberOfColumns(partitioned ? 6 : 5);
    out->setColName(0, QStringLiteral("VariableName"));
    out->setColName(1, QStringLiteral("Before"));
    out->setColName(2, QStringLiteral("After"));
    out->setColName(3, QStringLiteral("Count"));
    out->setColName(4, QStringLiteral("Similarity"));
    out->setMetaType(3, MetaInfo(MetaInfo::Key, -1));
    out->setMetaType(4, MetaInfo(MetaInfo::Double, -1));
    if (partitioned)
        out->setColName(5, QStringLiteral("Partition"));
    partitionMeta = MetaInfo();

    if (!mustComputeFull())
        return writePlaceholderRow(partitioned ? getNextRowFromInPin(0) : nullptr);

    const OneRow *in = getNextRowFromInPin(0);
    // An input without rows ends the run with no output and no error.
    if (!in)
        return true;
    // The run has already been failed with a message; true only ends it.
    if (!checkColumns(*in))
        return true;
    if (partitioned) {
        partitionMeta = in->getMetaType(partitionColumn);
        out->setMetaType(5, partitionMeta);
        // Needs the partitionColumn that checkColumns() has just found.
        takePartition(*in);
        if (checkSort) {
            // The partition must be the first sort key. A table sorted by city and then by
            // partition can scatter one partition's rows, and each run of them would be regrouped
            // as a block of its own.
            const QVector<SortInfo> &keys = in->sortInfos();
            if (keys.isEmpty() || keys.first().column != partitionColumn)
                return ActionSupport::failRun(
                    *this, QStringLiteral("ERROR: the input table is not sorted on column '%1'.\n")
                               .arg(quotedLine(partitionVar)));
            if (!SortInfo::isType(keys.first().type))
                return ActionSupport::failRun(*this,
                                              QStringLiteral("ERROR: unsupported sort-type."));
        }
    }
    // The variable name has a cell store of its own because each output row uses it, while
    // outputCells is emptied for every row.
    nameCells.reset();
    variableNameCell = bytesFromQString(nameCells, in->colName(textColumn));
    phase = ReadingRows;
    // The first row is already read and must be added now; the next step asks the pin for the
    // second one.
    return addRow(*in);
}

// Only the output columns are wanted. The partition column's type is taken from the input's
// first row when there is one, so that the placeholder cell has the type its column declares.
bool ActionCorrectSpelling::writePlaceholderRow(OneRow *in)
{
    OneRow *out = getOutputRowForOutputPin(0);
    if (in) {
        const int column = in->getIndexOfColumn(partitionVar);
        if (column >= 0) {
            partitionMeta = in->getMetaType(column);
            out->setMetaType(5, partitionMeta);
        }
    }
    const QString a = QStringLiteral("a");
    outputCells.reset();
    variableNameCell = nullptr;
    out->setCol(0, bytesFromQString(outputCells, a));
    out->setCol(1, bytesFromQString(outputCells, a));
    out->setCol(2, bytesFromQString(outputCells, a));
    out->setColAsKey(3, 0);
    out->setColAsDouble(4, 1.0);
    if (!partitionVar.isEmpty())
        writePartitionCell(*out, true);
    setRowReadyForOutput(0);
    return true;
}

// Finds the columns; false, with the run failed, when one is missing.
bool ActionCorrectSpelling::checkColumns(const OneRow &in)
{
    // Turns the true of failRun(), which means a finished step, into the false by which this
    // function reports a failure.
    const auto fail = [this](const QString &message) {
        ActionSupport::failRun(*this, message);
        return false;
    };
    if (in.getNumberOfColumns() < 2)
        return fail(QStringLiteral("\nERROR: The input table must be a 2-column table with:\n"
                                   "   * on the first column: the modalities to correct.\n"
                                   "   * on the second column: the cardinality of each "
                                   "modalities.\n"));
    // The columns are found by name, so their order in the table does not matter.
    textColumn = in.getIndexOfColumn(textVar);
    if (textColumn < 0)
        return fail(QStringLiteral("\nERROR: text var '") + textVar +
                    QStringLiteral("' not found"));
    countColumn = in.getIndexOfColumn(countVar);
    if (countColumn < 0)
        return fail(QStringLiteral("\nERROR: count var '") + countVar +
                    QStringLiteral("' not found"));
    if (!partitionVar.isEmpty()) {
        partitionColumn = in.getIndexOfColumn(partitionVar);
        if (partitionColumn < 0)
            return fail(QStringLiteral("\nERROR: partition var '") + partitionVar +
                        QStringLiteral("' not found"));
    }
    return true;
}

// A row's partition value: the column's text, null when the cell is missing. A row belongs to
// the block whose value equals it as a text, so a missing value and an empty text are one.
const QString &ActionCorrectSpelling::partitionOf(const OneRow &in, QString &scratch) const
{
    // The result may refer to scratch, which must therefore live as long as the result is used.
    return in.col(partitionColumn, scratch);
}

// A block begins with this row: its value, whether that is missing, and the number it holds
// for a numeric column, so that "Partition" gets the cell in its own type.
void ActionCorrectSpelling::takePartition(const OneRow &in)
{
    QString scratch;
    const QString &value = partitionOf(in, scratch);
    // Kept apart from the value because QString treats a null and an empty text as equal. A block
    // takes this from its first row: if that cell is missing, the whole block is written with a
    // missing partition.
    partitionMissing = value.isNull();
    partitionValue = detach(value);
    bool ok = false;
    // writePartitionCell() uses this number only for a numeric column whose value is present, so a
    // text partition needs no check here.
    partitionNumber = in.colAsDouble(partitionColumn, &ok);
}

// Reads one modality into a group of its own. False to go on reading, true on a failure.
bool ActionCorrectSpelling::addRow(const OneRow &in)
{
    bool ok = false;
    const double value = in.colAsDouble(countColumn, &ok);
    // NaN has to be refused here: it would fail both range comparisons below and reach the
    // conversion to int, which is undefined for it.
    if (!ok || !std::isfinite(value))
        return ActionSupport::failRun(
            *this, QStringLiteral("\nERROR: Second input column does not contain a number\n"));
    // Cuts towards zero: 2.9 counts as 2 and -2.9 as -2.
    const double whole = std::trunc(value);
    int count;
    // The range is checked while the value is still a double, because converting one that does not
    // fit an int is undefined. A count of 3e9 becomes kCountLimit.
    if (whole > kCountLimit || whole < -kCountLimit) {
        count = whole > 0 ? kCountLimit : -kCountLimit;
        noteCountHeld();
    } else {
        count = int(whole);
    }

    QString scratch;
    QString text = detach(in.col(textColumn, scratch));
    if (removePunctuation)
        text = removePonctuation(text);
    // Comes after the punctuation step, which can leave blanks at the ends or side by side: "a -
    // b" ends up as "a b" once its hyphen is gone.
    text = text.simplified();
    if (toCapitalLetters)
        text = upperCase(text);
    // Last, so that the limit holds for the final text whatever the steps above did to its length.
    text.truncate(kMaxNameLength);

    if (duplicateAction == AbortOnDuplicate) {
        // Duplicates are sought among the cleaned texts: with capital letters on, "foo" and " FOO"
        // are the same modality.
        const auto seen = rowOfText.constFind(text);
        // The text is filled in after the two numbers. Put in first, a text that contains "%1"
        // would have that marker replaced by a row number.
        if (seen != rowOfText.constEnd())
            return ActionSupport::failRun(
                *this,
                QStringLiteral(
                    "\nERROR: The string '%3' is duplicated on rows %1 and %2 of the input table\n")
                    .arg(*seen + 1)
                    .arg(rowCount + 1)
                    .arg(quotedExcerpt(text)));
        // The map is cleared for each block, so a text may occur again in another partition.
        rowOfText.insert(text, rowCount);
        ++rowCount;
    }
    // `groups` owns the new object until closeRun() or a merge deletes it.
    groups.append(new ModalityGroup(text, count));
    return false;
}

// The block is read: merge its duplicates first, or regroup it at once.
bool ActionCorrectSpelling::endOfBlock()
{
    if (duplicateAction == MergeDuplicates) {
        // Sorting puts equal texts side by side, so that mergeNextDuplicate() need only compare
        // each group with the last one kept.
        sortGroupsByText(groups);
        phase = MergingDuplicates;
        // While merging, outGroup is the last kept group and outName the group being examined;
        // startRegrouping() sets both anew for writing. Group 0 is kept from the start, so
        // examining begins at 1.
        outGroup = 0;
        outName = 1;
        inDuplicateRun = false;
        return false;
    }
    return startRegrouping();
}

bool ActionCorrectSpelling::startRegrouping()
{
    rowOfText.clear();
    if (partitionColumn < 0)
        MainUI::addLog(
            MainUI::LogInfo,
            QStringLiteral("CorrectSpelling: Starting computation of correction table\n"));
    // True here means stopped or failed, which ends the run before anything of this block's
    // corrections is written.
    if (regroupModalities())
        return true;
    phase = WritingCorrections;
    // advanceToNextMergedGroup() steps forward before it looks, so starting at -1 makes group 0
    // the first one examined.
    outGroup = -1;
    advanceToNextMergedGroup();
    return false;
}

bool ActionCorrectSpelling::regroupModalities()
{
    RegroupSettings settings;
    settings.similarityType = similarityType;
    settings.lowCount = lowCount;
    settings.similarityTreshold = similarityTreshold;
    settings.maxIter = maxIter;
    settings.minRegroup = minRegroup;
    settings.matchAgainstMostRepresentedModality = matchAgainstMostRepresentedModality;
    settings.regroupWithHeavyOnly = regroupWithHeavyOnly;
    bool held = false;
    ActionMonitor monitor(*this, held);
    // The leading :: is needed because this member function hides the free function of the same
    // name.
    const RegroupOutcome outcome = ::regroupModalities(
        groups, settings, {damerauLevenWorkspace, jaroWinklerWorkspace, diceWorkspace}, monitor);
    // Looked at before the outcome, so a held count is warned of even when the regrouping was
    // stopped or failed.
    if (held)
        noteCountHeld();
    switch (outcome) {
    case RegroupOutcome::Finished:
        return false;
    case RegroupOutcome::Stopped:
        // A stop is no failure to log: only the error flag is set, and the run state keeps the
        // value that caused the stop.
        errorFlag = 1;
        return true;
    case RegroupOutcome::OutOfMemory:
        break;
    }
    return ActionSupport::failRun(
        *this, QStringLiteral("\nERROR: Not enough memory to compare the modalities\n"));
}

// The groups are sorted by reference name: each call looks at group `outName` and folds it into
// the kept group `outGroup` when both have the same text.
bool ActionCorrectSpelling::mergeNextDuplicate()
{
    if (outName >= groups.size()) {
        // The last run of duplicates has no different text after it to trigger its row, so it is
        // flushed here.
        flushDuplicateRun();
        // The slots after outGroup are null, their groups having been moved down or deleted, so
        // shrinking loses nothing. The minimum keeps an empty list empty.
        groups.resize(std::min(outGroup + 1, int(groups.size())));
        return startRegrouping();
    }
    ModalityGroup *examined = groups[outName];
    ModalityGroup *kept = groups[outGroup];
    // For A, A, B: the second A is added to group 0 and its slot becomes null; B then differs, the
    // run of A is written, B moves to slot 1 and slot 2 becomes null. Two groups remain.
    if (examined->names.first() != kept->names.first()) {
        // Must come before outGroup moves on, since it reads the kept group through that index.
        flushDuplicateRun();
        ++outGroup;
        groups[outGroup] = examined;
        // Without a gap both indexes name the same slot, and clearing it would lose the group just
        // kept.
        if (outGroup != outName)
            groups[outName] = nullptr;
    } else {
        // The first duplicate of a run starts the sum with the kept group's own count. The sum
        // stays outside the group until flushDuplicateRun() brings the total within the limit,
        // once.
        if (!inDuplicateRun)
            duplicateRunCount = kept->count;
        duplicateRunCount += examined->count;
        delete examined;
        groups[outName] = nullptr;
        inDuplicateRun = true;
    }
    ++outName;
    return false;
}

// A run of identical texts counts the sum of all its counts, and is reported as one row.
void ActionCorrectSpelling::flushDuplicateRun()
{
    if (!inDuplicateRun)
        return;
    inDuplicateRun = false;
    ModalityGroup *kept = groups[outGroup];
    bool held = false;
    kept->count = holdCount(duplicateRunCount, held);
    if (held)
        noteCountHeld();
    // Before and after are the same text here: the row reports the merged count, not a correction,
    // and has similarity 1.
    writeRow(kept->names.first(), kept->names.first(), kept->count, 1.0);
}

void ActionCorrectSpelling::advanceToNextMergedGroup()
{
    ++outGroup;
    // A group with a single name was merged with nothing and has nothing to correct. Each entry is
    // dereferenced, so the list must hold no null by now.
    while (outGroup < groups.size() && groups[outGroup]->names.size() < 2)
        ++outGroup;
    // Name 0 is the reference that the others are replaced by, so writing starts at name 1.
    outName = 1;
}

bool ActionCorrectSpelling::writeNextCorrection()
{
    if (outGroup >= groups.size()) {
        // Empties `groups` before the next block's first row is added; otherwise the blocks would
        // mix.
        close();
        if (partitionColumn < 0)
            return true;
        // This is the row at which processNextRow() found another partition value, or null at the
        // end of the input. It opens the next block and is not read a second time.
        const OneRow *in = getCurRowFromInPin(0);
        if (!in)
            return true;
        takePartition(*in);
        phase = ReadingRows;
        return addRow(*in);
    }
    const ModalityGroup *g = groups[outGroup];
    const QString &before = g->names[outName];
    const QString &after = g->names.first();
    // Names can be equal when duplicates were let through; such a pair needs no correction and the
    // step writes no row. A group PARIS, PARRIS, PARIZ gives two rows, PARRIS to PARIS and PARIZ
    // to PARIS, both with the group's count and similarity.
    if (before != after)
        writeRow(before, after, g->count, g->similarity);
    if (++outName >= g->names.size())
        advanceToNextMergedGroup();
    return false;
}

void ActionCorrectSpelling::writeRow(const QString &before, const QString &after, int count,
                                     double similarity)
{
    OneRow *out = getOutputRowForOutputPin(0);
    // Gives up the cells of the previous output row, so nothing that must last longer may be kept
    // in this store.
    outputCells.reset();
    out->setCol(0, variableNameCell);
    out->setCol(1, bytesFromQString(outputCells, before));
    out->setCol(2, bytesFromQString(outputCells, after));
    out->setColAsKey(3, count);
    out->setColAsDouble(4, similarity);
    if (partitionColumn >= 0)
        writePartitionCell(*out, false);
    setRowReadyForOutput(0);
}

// The "Partition" cell in the type its column declares: a number for a numeric partition
// column, else text. A block without a partition value keeps it missing, whatever the type.
void ActionCorrectSpelling::writePartitionCell(OneRow &out, bool placeholder)
{
    // The placeholder is tested first because its row is written without takePartition(), so
    // partitionMissing says nothing about it.
    if (!placeholder && partitionMissing) {
        out.setCol(5, nullptr);
        return;
    }
    if (partitionMeta.isNumeric()) {
        const double value = placeholder ? 0.0 : partitionNumber;
        // A Key column takes a 32-bit integer, other numeric columns take the double as it is.
        if (partitionMeta.code == MetaInfo::Key)
            out.setColAsKey(5, qint32(value));
        else
            out.setColAsDouble(5, value);
        return;
    }
    out.setCol(5,
               bytesFromQString(outputCells, placeholder ? QStringLiteral("a") : partitionValue));
}

void ActionCorrectSpelling::noteCountHeld()
{
    // One warning per run: initRun() resets the flag, while closing a partition block does not.
    if (countHeldWarned)
        return;
    countHeldWarned = true;
    ActionSupport::warn(QStringLiteral("CorrectSpelling: a count beyond 32 bits is held at "
                                       "+/-2147483647"));
}
