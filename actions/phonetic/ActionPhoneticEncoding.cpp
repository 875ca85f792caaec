/*
 * Computes phonetic keys for chosen text columns and appends them to each row. initRun arms the
 * first row; on it, processNextRow calls setUpOutput, which configures encoder_, checks the
 * columns and fixes the output layout. Each row then sends its source cells through encoder_ one
 * after another and stores the keys in buffer_, which is restarted for every row. One encoder
 * serves all columns, so its results must be copied out before the next cell is encoded.
 */
#include "phonetic/ActionPhoneticEncoding.h"

#include "UpperCase.h"
#include "common/ActionSupport.h"

#include <pelquora/Cells.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/Utilities.h>
#include <pelquora/XmlTools.h>

#include <algorithm>
#include <new>

namespace {

constexpr double kXmlVersion = 2.08;
constexpr int kMaxLength = 8;

// A column named city yields city_metaphone3 and, with outputAlt, city_metaphone3_alt.
const QString kPrimarySuffix = QStringLiteral("_metaphone3");
const QString kAlternateSuffix = QStringLiteral("_metaphone3_alt");

} // namespace

ActionPhoneticEncoding::ActionPhoneticEncoding(XMLNode node, GlobalParameters *context)
    : TextMiningAction(node, context)
{
    encodeVowels = xmltob(node.getAttribute("encodeVowels"), 0);
    encodeExact = xmltob(node.getAttribute("encodeExact"), 0);
    outputAlt = xmltob(node.getAttribute("outputAlt"), 0);
    maxLength = xmltoi(node.getAttribute("maxLength"), kMaxLength);
    columns = fromXMLSL(node);
}

ActionPhoneticEncoding::~ActionPhoneticEncoding() = default;

const char *ActionPhoneticEncoding::getTypeName()
{
    return "PhoneticEncoding";
}

QPixmap *ActionPhoneticEncoding::getIcon(double size)
{
    static ActionSupport::PngIcon icon(":/PelquoraTextMining/speak.png");
    return icon.at(size);
}

QString ActionPhoneticEncoding::getDescription()
{
    return QStringLiteral("Phonetic-encode a text using MetaPhone3");
}

void ActionPhoneticEncoding::showHelp()
{
    openHelp(QStringLiteral("5_9_2_phonetic_encoding_high_s"), QString());
}

QStringList ActionPhoneticEncoding::getCategories()
{
    return ActionSupport::textMiningCategories();
}

QStringList ActionPhoneticEncoding::getKeywords()
{
    static const QStringList keywords = {QStringLiteral("phonetic"), QStringLiteral("encode"),
                                         QStringLiteral("text"),     QStringLiteral("metaphone"),
                                         QStringLiteral("english"),  QStringLiteral("french"),
                                         QStringLiteral("spanish")};
    return keywords;
}

void ActionPhoneticEncoding::saveXML(XmlOutStream &out, QString tag)
{
    using namespace ActionSupport;
    // The start tag stays open after this call, so the settings follow as attributes and the
    // column list goes inside the element. The end tag is spelled out below and has to agree with
    // getTypeName().
    saveAI(out, tag, kXmlVersion);
    writeFlag(out, "encodeVowels", encodeVowels, false);
    writeFlag(out, "encodeExact", encodeExact, false);
    writeFlag(out, "outputAlt", outputAlt, false);
    writeAttribute(out, "maxLength", maxLength, kMaxLength);
    out << ">";
    toXML(columns, out);
    out << "</PhoneticEncoding>\n";
}

char ActionPhoneticEncoding::initRun()
{
    // The qualified name runs ActionItem's own version without virtual dispatch; closeRun does the
    // same with close().
    ActionItem::init();
    firstRow_ = true;
    return 0;
}

char ActionPhoneticEncoding::closeRun()
{
    ActionItem::close();
    // Only run data goes. The settings stay, and the first row of the next run configures the
    // encoder again.
    buffer_.deepReset(0);
    sourceColumns_.clear();
    return 0;
}

void ActionPhoneticEncoding::setRunFunction()
{
    setStep(&ActionPhoneticEncoding::processNextRow);
}

char ActionPhoneticEncoding::canRunInParallel(QString, bool *answer)
{
    *answer = true;
    return 0;
}

ActionItem *ActionPhoneticEncoding::createFromXML(XMLNode node, GlobalParameters *context)
{
    return new (std::nothrow) ActionPhoneticEncoding(node, context);
}

// Hands the settings to the encoder and names the new columns; false after a failure. The
// columns are looked up from the last one, so the wrong one nearest the end is reported.
bool ActionPhoneticEncoding::setUpOutput(const OneRow &in, OneRow &out)
{
    // These three are copied once per run, so changing them while rows are flowing has no effect
    // on the encoder until the next run.
    encoder_.encodeVowels = encodeVowels;
    encoder_.encodeExact = encodeExact;
    // A limit of 0 or -3 becomes 1 for the encoder; the setting itself is untouched and is saved
    // as it was.
    encoder_.maxKeyLength = std::max(maxLength, 1);

    out.copyFrom(in);
    const int n = in.getNumberOfColumns();
    const int k = columns.size();
    sourceColumns_.resize(k);
    // With n = 5 input columns, k = 2 chosen ones and outputAlt, the output has 9 columns: primary
    // keys at 5 and 6, alternate keys at 7 and 8. processNextRow relies on the same arithmetic.
    out.setNumberOfColumns(outputAlt ? n + 2 * k : n + k);
    for (int i = k - 1; i >= 0; --i) {
        const QString &name = columns[i];
        const int column = in.getIndexOfColumn(name);
        if (column < 0) {
            ActionSupport::failRun(
                *this, QStringLiteral("ERROR: column '%1' not found.\n").arg(quotedLine(name)));
            return false;
        }
        sourceColumns_[i] = column;
        // A numeric column stops the whole run, whereas ActionUnidecode warns and skips it. So
        // every entry of sourceColumns_ is valid once the setup succeeds.
        if (in.getMetaType(column).isNumeric()) {
            ActionSupport::failRun(*this, QStringLiteral("Unsupported meta-type for column named "
                                                         "'%1' (please convert to string type "
                                                         "first).")
                                              .arg(quotedLine(name)));
            return false;
        }
        out.setColName(n + i, name + kPrimarySuffix);
        out.setMetaType(n + i, MetaInfo(MetaInfo::Phonetic, 0));
        if (outputAlt) {
            out.setColName(n + k + i, name + kAlternateSuffix);
            out.setMetaType(n + k + i, MetaInfo(MetaInfo::Phonetic, 0));
        }
    }
    return true;
}

bool ActionPhoneticEncoding::processNextRow()
{
    OneRow *in = getNextRowFromInPin(0);
    if (!in)
        return true;
    OneRow &out = *getOutputRowForOutputPin(0);
    // The setup has to wait for a real row, because the column names and types are taken from it.
    if (firstRow_) {
        firstRow_ = false;
        if (!setUpOutput(*in, out))
            return true;
    }

    buffer_.reset();
    ActionSupport::passThroughCells(*in, out);
    const int n = in->getNumberOfColumns();
    const int k = sourceColumns_.size();
    for (int i = k - 1; i >= 0; --i) {
        // Both word and length must be set before encode(), which leaves its keys in primary and
        // alternate.
        encoder_.word = upperCase(in->col(sourceColumns_[i], scratch_));
        encoder_.length = encoder_.word.size();
        encoder_.encode();
        char *primary = bytesFromQString(buffer_, encoder_.primary);
        // Null has two meanings here: without outputAlt it says that no alternate key is wanted,
        // with it that memory ran out. The check below therefore looks at outputAlt as well.
        char *alternate = outputAlt ? bytesFromQString(buffer_, encoder_.alternate) : nullptr;
        if (!primary || (outputAlt && !alternate))
            return ActionSupport::failRun(
                *this, QStringLiteral("ERROR: Not enough memory for the phonetic keys."));
        out.setCol(n + i, primary);
        if (outputAlt)
            out.setCol(n + k + i, alternate);
    }
    setRowReadyForOutput(0);
    return false;
}
