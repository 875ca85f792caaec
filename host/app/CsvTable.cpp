#include "CsvTable.h"

#include "Utf8.h"

#include <pelquora/Cells.h>
#include <pelquora/MainUI.h>
#include <pelquora/MessageQuotes.h>

#include <QTextCodec>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>
#include <string>
#include <string_view>

CsvSource::CsvSource(int fd, const QString &name, GlobalParameters *context, qint64 size)
    : ActionItem(XMLNode::emptyNode(), context), reader_(fd, name), size_(size)
{
}

bool CsvSource::fail(const QString &why)
{
    error_ = why;
    if (globalParameters)
        globalParameters->runState = GlobalParameters::Failed;
    return false;
}

bool CsvSource::open(const ColumnTypes &types, const QString &sortedBy, char sortType)
{
    // A header field is never too long: the header fails at its own, shorter bound first.
    const CsvReader::Status header = reader_.next();
    if (header == CsvReader::End)
        return fail(QStringLiteral("%1: no header line").arg(reader_.name()));
    if (header != CsvReader::Record)
        return fail(reader_.error());
    const int n = reader_.fieldCount();
    QVector<QString> names(n);
    for (int i = 0; i < n; ++i) {
        QString name;
        if (!Utf8::toQString(reader_.fieldData(i), reader_.fieldSize(i), &name))
            return fail(QStringLiteral("%1:1: the header is not valid UTF-8").arg(reader_.name()));
        names[i] = name;
    }
    row_.setColName(names);
    kinds_.fill('T', n);
    for (const auto &type : types) {
        const int c = row_.getIndexOfColumn(type.first);
        if (c < 0)
            return fail(QStringLiteral("%1: no column '%2' to type")
                            .arg(reader_.name(), quotedLine(type.first)));
        kinds_[c] = type.second;
        row_.setMetaType(c, MetaInfo(type.second, -1));
    }
    if (!sortedBy.isEmpty()) {
        const int c = row_.getIndexOfColumn(sortedBy);
        if (c < 0)
            return fail(QStringLiteral("%1: no column '%2' to be sorted by")
                            .arg(reader_.name(), quotedLine(sortedBy)));
        if (!FingerprintKey::draw(&sortedKey_))
            return fail(
                QStringLiteral("no random key for the fingerprints of the sorted column: %1")
                    .arg(errnoText()));
        row_.setSortInfos({SortInfo{c, sortType}});
        sortedColumn_ = c;
    }
    return true;
}

QStringList CsvSource::columns() const
{
    QStringList list;
    for (int i = 0; i < row_.getNumberOfColumns(); ++i)
        list.append(row_.colName(i));
    return list;
}

char *CsvSource::textCell(const char *utf8, int n, bool quoted, TextFault *fault)
{
    if (n == 0)
        return const_cast<char *>(
            reinterpret_cast<const char *>(quoted ? TextCell::emptyCell : TextCell::missingCell));
    // At most one unit per byte: decode after room for the longest prefix, then put the
    // prefix right before the units.
    auto *block =
        reinterpret_cast<unsigned char *>(cells_.alloc(TextCell::kMaxPrefix + 2 * std::size_t(n)));
    if (!block) {
        *fault = NoMemory;
        return nullptr;
    }
    unsigned char *units = block + TextCell::kMaxPrefix;
    const long count = Utf8::toUtf16LE(utf8, n, units);
    if (count < 0 || uint64_t(count) + 1 > TextCell::kMaxValue) {
        *fault = count < 0 ? NotUtf8 : TooLong;
        return nullptr;
    }
    const uint32_t value = uint32_t(count + 1);
    unsigned char *cell = units - TextCell::prefixLength(value);
    TextCell::writePrefix(cell, value);
    return reinterpret_cast<char *>(cell);
}

bool CsvSource::tooSmallForADouble(const char *data, int size, double *value)
{
    // The text is a decimal number as from_chars reads it, which strtod reads alike when
    // its decimal point is the C locale's.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string text(data, std::size_t(size));
    const double nearest = strtod_l(text.c_str(), nullptr, cLocale);
    if (std::isinf(nearest))
        return false;
    *value = nearest;
    return true;
}

QString CsvSource::tooLong(qint64 line, int column) const
{
    return QStringLiteral(
               "%1:%2: column '%3' is longer than a text cell's limit of %4 UTF-16 units")
        .arg(reader_.name())
        .arg(line)
        .arg(quotedLine(row_.colName(column)))
        .arg(TextCell::kMaxValue - 1);
}

namespace {

// 0 when the bytes are b's, else 1 when they come after b as memcmp has it, -1 before.
int orderOf(const char *a, std::size_t n, const std::string &b)
{
    const int order = std::string_view(a, n).compare(b);
    return (order > 0) - (order < 0);
}

} // namespace

namespace {

// A field's text as a message quotes it, in part (see quotedExcerpt). Of a longer field, the
// bytes up to a few past the excerpt's bound, cut where a character begins, are enough to cut
// it where the excerpt does and to know that it goes on. A number's field may hold any bytes:
// those that are not UTF-8 show as U+FFFD, and a leading U+FEFF is a character of the field.
QString excerpt(const char *data, int size)
{
    int n = qMin(size, kExcerptBytes + 4);
    // A character takes four bytes at most; further back, the bytes are not UTF-8.
    for (int back = 0; back < 3 && n < size && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80;
         ++back)
        --n;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return quotedExcerpt(QTextCodec::codecForName("UTF-8")->toUnicode(data, n, &state));
}

} // namespace

// Called from within an action's step: memory that cannot be had fails the input like bad
// input does, and nothing is thrown into the plug-in.
OneRow *CsvSource::nextRow()
{
    try {
        return readRow();
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("out of memory"));
        return nullptr;
    }
}

OneRow *CsvSource::readRow()
{
    if (!error_.isEmpty())
        return nullptr;
    const CsvReader::Status status = readAhead_ ? ahead_ : reader_.next();
    readAhead_ = false;
    switch (status) {
    case CsvReader::Error:
        fail(reader_.error());
        return nullptr;
    case CsvReader::TooLong:
        fail(tooLong(reader_.recordLine(), reader_.fieldCount()));
        return nullptr;
    case CsvReader::End:
        return nullptr;
    case CsvReader::Record:
        break;
    }
    const int n = row_.getNumberOfColumns();
    const qint64 line = reader_.recordLine();
    const bool blank =
        reader_.fieldCount() == 1 && reader_.fieldSize(0) == 0 && !reader_.fieldQuoted(0);
    if (blank && n > 1) {
        fail(QStringLiteral("%1:%2: a blank line, but the header has %3 fields")
                 .arg(reader_.name())
                 .arg(line)
                 .arg(n));
        return nullptr;
    }
    if (reader_.fieldCount() != n) {
        fail(QStringLiteral("%1:%2: %3 fields, but the header has %4")
                 .arg(reader_.name())
                 .arg(line)
                 .arg(reader_.fieldCount())
                 .arg(n));
        return nullptr;
    }
    cells_.reset();
    for (int i = 0; i < n; ++i) {
        const char *data = reader_.fieldData(i);
        const int size = reader_.fieldSize(i);
        char *cell = nullptr;
        if (kinds_[i] == 'T') {
            TextFault fault = NotUtf8;
            cell = textCell(data, size, reader_.fieldQuoted(i), &fault);
            if (!cell && fault == NoMemory) {
                fail(QStringLiteral("out of memory"));
                return nullptr;
            }
            if (!cell) {
                fail(fault == TooLong ? tooLong(line, i)
                                      : QStringLiteral("%1:%2: column '%3' is not valid UTF-8")
                                            .arg(reader_.name())
                                            .arg(line)
                                            .arg(quotedLine(row_.colName(i))));
                return nullptr;
            }
        } else if (size > 0) {
            bool ok;
            cell = kinds_[i] == 'F' ? parseNumber<double>(data, size, &ok)
                                    : parseNumber<qint32>(data, size, &ok);
            if (!cell) {
                fail(QStringLiteral("out of memory"));
                return nullptr;
            }
            if (!ok) {
                fail(QStringLiteral("%1:%2: column '%3' holds '%4', which is not %5")
                         .arg(reader_.name())
                         .arg(line)
                         .arg(quotedLine(row_.colName(i)), excerpt(data, size),
                              kinds_[i] == 'F' ? QStringLiteral("a number")
                                               : QStringLiteral("a 32-bit integer")));
                return nullptr;
            }
        }
        row_.setCol(i, cell);
    }
    if (sortedColumn_ >= 0 && !checkGrouping(line))
        return nullptr;
    ++rowsRead_;
    if (sortedColumn_ >= 0 && kinds_[sortedColumn_] == 'T')
        readAhead();
    return &row_;
}

void CsvSource::readAhead()
{
    ahead_ = reader_.next();
    readAhead_ = true;
    aheadValueKnown_ = false;
    const int c = sortedColumn_;
    if (ahead_ != CsvReader::Record || c >= reader_.fieldCount())
        return;
    const char *data = reader_.fieldData(c);
    const std::size_t size = std::size_t(reader_.fieldSize(c));
    if (orderOf(data, size, sortedBytes_) == 0)
        return;
    aheadValue_ = fingerprintOf(sortedKey_, data, size);
    aheadValueKnown_ = true;
    sortedValuesMet_.prefetch(aheadValue_);
}

bool CsvSource::checkGrouping(qint64 line)
{
    const int c = sortedColumn_;
    const bool text = kinds_[c] == 'T';
    const char *data = reader_.fieldData(c);
    const int size = reader_.fieldSize(c);
    // The bytes that make the cell, none when it is missing: a text's field, a number's cell.
    const char *bytes = data;
    int length = size;
    if (!text) {
        bytes = row_.cell(c);
        length = !bytes ? 0 : kinds_[c] == 'F' ? int(sizeof(double)) : int(sizeof(qint32));
    }
    // The same bytes as the record before make the same value.
    const int order = sortedStarted_ ? orderOf(bytes, std::size_t(length), sortedBytes_) : 0;
    if (sortedStarted_ && order == 0)
        return true;
    const bool first = !sortedStarted_;
    sortedStarted_ = true;
    sortedBytes_.assign(bytes, std::size_t(length));
    // Values are the same when their texts, as the row's col() gives them, are equal: a missing
    // value and an empty text are one value, and so are 0 and -0, or any two NaN. A text
    // column's field is its text in UTF-8, so that different bytes make different texts.
    Fingerprint value;
    if (text) {
        value = aheadValueKnown_ ? aheadValue_ : fingerprintOf(sortedKey_, data, std::size_t(size));
    } else {
        QString scratch;
        const QString number = row_.col(c, scratch);
        value = fingerprintOf(sortedKey_, number.utf16(), 2 * std::size_t(number.size()));
        if (!first && value == sortedValue_)
            return true;
        sortedValue_ = value;
    }
    // A text beyond all those before it, in the order they have kept so far, is new: it is
    // only noted.
    if (text && sortedOrder_ != kNoOrder) {
        if (sortedOrder_ == 0)
            sortedOrder_ = order;
        if (order == sortedOrder_) {
            sortedValuesMet_.append(value);
            return true;
        }
        sortedOrder_ = kNoOrder;
    }
    if (sortedValuesMet_.insert(value))
        return true;
    return fail(QStringLiteral("%1:%2: the table is declared sorted on column '%3', but its value "
                               "'%4' comes back here after other values")
                    .arg(reader_.name())
                    .arg(line)
                    .arg(quotedLine(row_.colName(c)), excerpt(data, size)));
}

float CsvSource::computeCompletion() const
{
    return size_ > 0 ? float(double(reader_.position()) / double(size_)) : -1.0f;
}

CsvSink::CsvSink(int fd, GlobalParameters *context) : writer_(fd), context_(context) {}

void CsvSink::writeCell(const OneRow &row, int i)
{
    const char *cell = row.cell(i);
    if (!cell) {
        writer_.missing();
        return;
    }
    switch (row.getMetaType(i).code) {
    case MetaInfo::Double:
        writeNumber<double>(cell);
        return;
    case MetaInfo::Key:
        writeNumber<qint32>(cell);
        return;
    default:
        break;
    }
    const unsigned char *units;
    const uint32_t n = TextCell::textOf(reinterpret_cast<const unsigned char *>(cell), &units);
    if (units)
        writer_.textField(units, n);
    else
        writer_.missing();
}

namespace {

// The bytes of the header that the row's names make, its separators and line end included, as
// the reader counts them; once they pass kMaxHeaderBytes, some number past it.
std::size_t headerSize(const OneRow &row)
{
    const int n = row.getNumberOfColumns();
    std::size_t size = 1 + std::size_t(qMax(n - 1, 0));
    for (int i = 0; i < n && size <= kMaxHeaderBytes; ++i) {
        const QByteArray name = row.colName(i).toUtf8();
        size += CsvWriter::fieldSize(name.constData(), std::size_t(name.size()), true);
    }
    return size;
}

// The most columns of a name that are listed: of more, one fewer, and how many more.
constexpr int kListedColumns = 4;
// The most names that are warned of one by one; the others are counted.
constexpr int kNamesWarnedOf = 20;

// A name that the header gives to more than one column: how many, and the first of them.
struct RepeatedName
{
    int count;
    int columns[kListedColumns]; // from 0, the first min(count, kListedColumns)
};

// The columns of a repeated name, from 1: "2 and 3", "2, 3, 5 and 8", "1, 2, 3 and 7 more".
QString columnList(const RepeatedName &name)
{
    const bool all = name.count <= kListedColumns;
    QStringList numbers;
    for (int i = 0; i < (all ? name.count : kListedColumns - 1); ++i)
        numbers.append(QString::number(name.columns[i] + 1));
    const QString last =
        all ? numbers.takeLast() : QStringLiteral("%1 more").arg(name.count - kListedColumns + 1);
    return QStringLiteral("%1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// Warns of each name that the row gives more than one column, in the order of their first
// columns: a table read from the output finds only the first. The row's index of its names
// gives each name its first column, so a column that is not its name's first repeats it.
void warnOfRepeatedNames(const OneRow &row)
{
    const int n = row.getNumberOfColumns();
    std::vector<int> repeatOf; // of each column, its place in `repeats` when it is a name's first
    std::vector<RepeatedName> repeats;
    for (int i = 0; i < n; ++i) {
        const int first = row.getIndexOfColumn(row.colName(i));
        if (first == i)
            continue;
        if (repeatOf.empty())
            repeatOf.assign(std::size_t(n), -1);
        int &at = repeatOf[std::size_t(first)];
        if (at < 0) {
            at = int(repeats.size());
            repeats.push_back({1, {first}});
        }
        RepeatedName &name = repeats[std::size_t(at)];
        if (name.count < kListedColumns)
            name.columns[name.count] = i;
        ++name.count;
    }
    // In the order of their first columns.
    int warned = 0;
    for (std::size_t first = 0; first < repeatOf.size() && warned < kNamesWarnedOf; ++first) {
        if (repeatOf[first] < 0)
            continue;
        const RepeatedName &name = repeats[std::size_t(repeatOf[first])];
        MainUI::addLog(MainUI::LogWarning,
                       QStringLiteral("pelquora-host: warning: the output's header names '%1' %2 "
                                      "times (columns %3); an action that reads it finds the "
                                      "first")
                           .arg(quotedExcerpt(row.colName(int(first))))
                           .arg(name.count)
                           .arg(columnList(name)));
        ++warned;
    }
    if (int(repeats.size()) > warned)
        MainUI::addLog(MainUI::LogWarning,
                       QStringLiteral("pelquora-host: warning: the output's header repeats %1 more "
                                      "names")
                           .arg(int(repeats.size()) - warned));
}

} // namespace

void CsvSink::writeHeader(const OneRow &row)
{
    headerDone_ = true;
    if (headerSize(row) > kMaxHeaderBytes) {
        fail(headerTooLongText());
        return;
    }
    warnOfRepeatedNames(row);
    for (int i = 0; i < row.getNumberOfColumns(); ++i) {
        QByteArray name = row.colName(i).toUtf8();
        writer_.field(name.constData(), std::size_t(name.size()), true);
    }
    writer_.endRecord();
}

void CsvSink::fail(const QString &why)
{
    error_ = why;
    if (context_)
        context_->runState = GlobalParameters::Failed;
}

void CsvSink::writeHeaderOnly(const OneRow &columns)
{
    if (!headerDone_ && columns.getNumberOfColumns() > 0)
        writeHeader(columns);
}

// Called from within an action's step, as CsvSource::nextRow is.
void CsvSink::writeRow(const OneRow &row)
{
    try {
        write(row);
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("out of memory"));
    }
}

void CsvSink::write(const OneRow &row)
{
    // Rows that come after a failure, such as an input error, are not part of a result.
    if (context_ && context_->runState != GlobalParameters::Running)
        return;
    if (writer_.failed() || !error_.isEmpty())
        return;
    const int n = row.getNumberOfColumns();
    if (!headerDone_)
        writeHeader(row);
    if (dropRows_ || !error_.isEmpty())
        return;
    for (int i = 0; i < n; ++i)
        writeCell(row, i);
    writer_.endRecord();
    ++rows_;
    if (writer_.failed() && context_)
        context_->runState = GlobalParameters::Failed;
}

bool CsvSink::finish()
{
    return writer_.flush();
}

QString CsvSink::error() const
{
    return error_.isEmpty() ? writer_.error() : error_;
}
