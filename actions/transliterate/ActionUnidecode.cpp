/*
 * Converts chosen text columns to ASCII and appends the results as new columns. initRun builds the
 * shared table, and the first step, processNextRow, checks the columns, names the new ones,
 * prepares transliterator_ and then replaces itself with processFollowingRow. Both steps end in
 * convertRow, which works on the raw length-prefixed cells and writes new ones into buffer_.
 * sourceColumns_ links the two phases: its entry c is the source of output column n + c.
 */
#include "transliterate/ActionUnidecode.h"

#include "UnidecodeTable.h"
#include "common/ActionSupport.h"

#include <pelquora/Cells.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/Utilities.h>
#include <pelquora/XmlTools.h>

#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr double kXmlVersion = 2.38;
const QString kReplacement = QStringLiteral("?");
const QString kPrefix = QStringLiteral("Transliterated_");

// Room in front of a converted text for its longest prefix.
constexpr std::size_t kPrefixRoom = TextCell::kMaxPrefix;

// setCol takes a pointer to mutable char, hence the cast. The constant cells are shared between
// rows, so nothing may write through the result.
char *constantCell(const unsigned char *cell)
{
    return const_cast<char *>(reinterpret_cast<const char *>(cell));
}

} // namespace

ActionUnidecode::ActionUnidecode(XMLNode node, GlobalParameters *context)
    : TextMiningAction(node, context)
{
    err = xmltoi(node.getAttribute("err"), int(UnknownCharacter::Ignore));
    replacement = xmltoa(node.getAttribute("replacement"), kReplacement);
    prefix = xmltoa(node.getAttribute("prefix"), kPrefix);
    columns = fromXMLSL(node);
}

ActionUnidecode::~ActionUnidecode() = default;

const char *ActionUnidecode::getTypeName()
{
    return "Transliterate";
}

QPixmap *ActionUnidecode::getIcon(double size)
{
    static ActionSupport::SvgIcon icon(":/PelquoraTextMining/transliterate.svg");
    return icon.at(size);
}

QString ActionUnidecode::getDescription()
{
    return QStringLiteral("Transliterate a Unicode string to a human-readable ASCII identifier");
}

void ActionUnidecode::showHelp()
{
    openHelp(QStringLiteral(""), QString());
}

QStringList ActionUnidecode::getCategories()
{
    return ActionSupport::textMiningCategories();
}

QStringList ActionUnidecode::getKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("Transliterate"), QStringLiteral("unicode"), QStringLiteral("text"),
        QStringLiteral("utf-8"),         QStringLiteral("ascii"),   QStringLiteral("identifier")};
    return keywords;
}

void ActionUnidecode::saveXML(XmlOutStream &out, QString tag)
{
    using namespace ActionSupport;
    saveAI(out, tag, kXmlVersion);
    writeAttribute(out, "err", err, int(UnknownCharacter::Ignore));
    writeAttribute(out, "replacement", replacement, kReplacement);
    writeAttribute(out, "prefix", prefix, kPrefix);
    // Without columns the element is closed at once and has no content.
    if (columns.isEmpty()) {
        out << "/>\n";
        return;
    }
    out << ">\n ";
    toXML(columns, out);
    out << "\n</Transliterate>\n";
}

char ActionUnidecode::initRun()
{
    // A failure is only remembered here, as the function returns 0 either way; the first step
    // reports it.
    tableBuilt_ = buildUnidecodePages();
    return 0;
}

char ActionUnidecode::closeRun()
{
    buffer_.deepReset(0);
    sourceColumns_.clear();
    expandedReplacement_.clear();
    return 0;
}

void ActionUnidecode::setRunFunction()
{
    // Every run must start at processNextRow again, because that step installs processFollowingRow
    // in its own place.
    setStep(&ActionUnidecode::processNextRow);
}

char ActionUnidecode::canRunInParallel(QString, bool *answer)
{
    *answer = true;
    return 0;
}

ActionItem *ActionUnidecode::createFromXML(XMLNode node, GlobalParameters *context)
{
    return new (std::nothrow) ActionUnidecode(node, context);
}

bool ActionUnidecode::processNextRow()
{
    if (!tableBuilt_)
        return ActionSupport::failRun(
            *this, QStringLiteral("ERROR: Not enough memory for the transliteration table."));
    OneRow *in = getNextRowFromInPin(0);
    if (!in)
        return true;
    buffer_.reset();

    OneRow &out = *getOutputRowForOutputPin(0);
    out.copyFrom(*in);
    // Collects the input's names plus one for each accepted column, so its final size is the
    // output's column count.
    QVector<QString> names = out.getColNamesDeep();
    sourceColumns_.clear();
    for (const QString &name : columns) {
        const int column = in->getIndexOfColumn(name);
        if (column < 0)
            return ActionSupport::failRun(
                *this, QStringLiteral("ERROR: column '%1' not found.").arg(quotedLine(name)));
        // A skipped column leaves no gap. With 4 input columns and the choice a, x, b, where x is
        // numeric, the output has 6 columns: a goes to 4 and b to 5.
        if (in->getMetaType(column).isNumeric()) {
            ActionSupport::warn(
                QStringLiteral(
                    "Warning: Column '%1' is not a text: No transliteration is necessary.")
                    .arg(quotedLine(name)));
            warningFlag = 1;
            continue;
        }
        names.append(prefix + name);
        sourceColumns_.append(column);
    }
    out.setNumberOfColumns(names.size());
    out.setColName(names);

    expandedReplacement_.clear();
    if (replacement != kReplacement)
        expandedReplacement_ = expandString(replacement);
    // Prepared once per run, after the replacement text is ready, and then used for every row.
    transliterator_ = Transliterator(err, expandedReplacement_);

    rowCounter_ = 0;
    setStep(&ActionUnidecode::processFollowingRow);
    // This row has already been taken from the input pin, so it must be converted here; the new
    // step starts with the next one.
    return convertRow(*in);
}

bool ActionUnidecode::processFollowingRow()
{
    OneRow *in = getNextRowFromInPin(0);
    if (!in)
        return true;
    buffer_.reset();
    return convertRow(*in);
}

// Builds the row's new cells and hands the row over; true after a failure.
bool ActionUnidecode::convertRow(const OneRow &in)
{
    OneRow &out = *getOutputRowForOutputPin(0);
    ActionSupport::passThroughCells(in, out);
    const int n = in.getNumberOfColumns();
    // Widened to 64 bits so that the size computed below does not wrap in 32-bit arithmetic.
    const std::uint64_t growth = std::uint64_t(transliterator_.growthFactor());
    for (int c = sourceColumns_.size() - 1; c >= 0; --c) {
        const auto *cell = reinterpret_cast<const unsigned char *>(in.cell(sourceColumns_[c]));
        // Starting from kMissing makes a null cell take the same path as one marked missing.
        std::uint32_t value = TextCell::kMissing;
        const int prefixLength = cell ? TextCell::readPrefix(cell, &value) : 0;
        if (value == TextCell::kMissing) {
            out.setCol(n + c, constantCell(TextCell::missingCell));
            continue;
        }
        if (value == TextCell::kEmpty) {
            out.setCol(n + c, constantCell(TextCell::emptyCell));
            continue;
        }
        // The prefix stores the number of units plus one: a value of 6 stands for 5 units. The
        // missing and empty markers have been handled above.
        const std::uint64_t units = value - 1;
        // Reserves for the largest growth before converting: 10 units with a growth factor of 3
        // take 60 bytes plus the prefix room.
        const std::uint64_t size = units * growth * 2 + kPrefixRoom;
        // A size that std::size_t cannot hold, possible on a 32-bit build, is treated like a
        // failed allocation instead of being cut down to a block that is too small.
        auto *block = size <= std::numeric_limits<std::size_t>::max()
                          ? reinterpret_cast<unsigned char *>(buffer_.alloc(std::size_t(size)))
                          : nullptr;
        if (!block)
            return ActionSupport::failRun(
                *this, QStringLiteral("ERROR: Not enough memory to transliterate row %1.")
                           .arg(rowCounter_));
        // The text is written behind the prefix room because the length of the prefix depends on
        // the length of the result, which is not known yet.
        const std::int64_t written =
            transliterator_.convert(cell + prefixLength, std::int64_t(units), block + kPrefixRoom);
        if (written < 0)
            return ActionSupport::failRun(
                *this,
                QStringLiteral("ERROR: Could not unidecode character at line %1").arg(rowCounter_));
        // Tested in 64 bits, before the cast below narrows the value; a longer text would get a
        // wrong prefix.
        if (std::uint64_t(written) + 1 > TextCell::kMaxValue)
            return ActionSupport::failRun(
                *this,
                QStringLiteral("ERROR: The transliteration of row %1 is too long for a text cell.")
                    .arg(rowCounter_));
        const auto cellValue = std::uint32_t(written + 1);
        // Steps back by just the prefix's length, so the prefix ends where the text begins and the
        // text need not be moved. A one-byte prefix starts at block + kPrefixRoom - 1, and any
        // room before it stays unused.
        unsigned char *start = block + kPrefixRoom - TextCell::prefixLength(cellValue);
        TextCell::writePrefix(start, cellValue);
        out.setCol(n + c, reinterpret_cast<char *>(start));
    }
    setRowReadyForOutput(0);
    // Reached only by rows that succeeded, so the messages above number rows from 0.
    ++rowCounter_;
    return false;
}
