#pragma once

#include "Csv.h"
#include "FingerprintSet.h"

#include <pelquora/ActionItem.h>
#include <pelquora/RowBuffer.h>

#include <QPair>
#include <QString>
#include <QVector>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

// Columns and the cell types given them, in the order given.
using ColumnTypes = QVector<QPair<QString, char>>;

// An input pin's rows read from CSV. The first record names the columns; --type gives
// some of them the 'F' (double) or 'K' (32-bit integer) cell type, the others hold text.
// An unquoted empty field is a missing value, a quoted one an empty text. A column declared
// sorted must hold its values grouped: once left, a value never comes back. On bad input the
// source records the error, sets the run state to Failed and ends the input.
class CsvSource : public ActionItem, public RowSource
{
public:
    CsvSource(int fd, const QString &name, GlobalParameters *context, qint64 size);

    // Reads the header; false (with error()) when it can't, or a typed column is unknown (the
    // first such in the order given).
    bool open(const ColumnTypes &types, const QString &sortedBy, char sortType);
    QStringList columns() const;
    QString error() const { return error_; }
    quint64 rowsRead() const { return rowsRead_; }
    // See CsvReader::stopWhen.
    void stopWhen(StopFlag stop) { reader_.stopWhen(stop); }

    OneRow *nextRow() override;

    const char *getTypeName() override { return "CsvInput"; }
    ActionItem *createFromXML(XMLNode, GlobalParameters *) override { return nullptr; }
    float computeCompletion() const override;

private:
    bool fail(const QString &why);
    // The message for a column's field that can become no text cell.
    QString tooLong(qint64 line, int column) const;
    OneRow *readRow();
    // False, with the run failed, when the sorted column's value of this record was left before.
    // Values are the same when their texts, as the row's col() gives them, are equal; they are
    // told apart by their fingerprints.
    bool checkGrouping(qint64 line);
    // Reads the record after the row handed out, and when its sorted text is not the row's,
    // asks for the memory where its fingerprint is looked for: the action's work on the row
    // hides the wait. The record is taken, and its faults reported, when the next row is
    // asked for.
    void readAhead();
    enum TextFault
    {
        NotUtf8,
        TooLong, // more units than a cell's length prefix can count
        NoMemory,
    };
    // Whether a decimal number that is out of a double's range lies below it rather than
    // above, with the nearest double, 0 or -0, in *value.
    static bool tooSmallForADouble(const char *data, int size, double *value);
    static bool tooSmallForADouble(const char *, int, qint32 *) { return false; }
    // The field as a text cell, or null with the reason in *fault.
    char *textCell(const char *utf8, int n, bool quoted, TextFault *fault);
    // The field as a number cell; *ok tells whether the whole field is such a number. A
    // decimal number below the smallest double is one: it is taken as the nearest double.
    template <class Number> char *parseNumber(const char *data, int size, bool *ok)
    {
        Number value = 0;
        const auto r = std::from_chars(data, data + size, value);
        *ok = r.ptr == data + size &&
              (r.ec == std::errc() ||
               (std::is_floating_point<Number>::value && r.ec == std::errc::result_out_of_range &&
                tooSmallForADouble(data, size, &value)));
        char *cell = cells_.alloc(sizeof value);
        if (cell)
            std::memcpy(cell, &value, sizeof value);
        return cell;
    }

    CsvReader reader_;
    qint64 size_;
    OneRow row_;
    RowBuffer cells_{64 * 1024};
    QVector<char> kinds_;
    QString error_;
    quint64 rowsRead_ = 0;
    // The declared sorted column; the key of its values' fingerprints, drawn for this table;
    // from its first record on, the bytes of its last cell, the fingerprint of a number
    // column's current value, and those of every value met, the current one too.
    int sortedColumn_ = -1;
    FingerprintKey sortedKey_;
    bool sortedStarted_ = false;
    std::string sortedBytes_;
    Fingerprint sortedValue_;
    FingerprintSet sortedValuesMet_;
    // While a text column's values have come each beyond the one before, in the order of
    // their bytes: 1 rising, -1 falling, 0 before the second value; kNoOrder once one has not.
    static constexpr int kNoOrder = 2;
    int sortedOrder_ = 0;
    // After readAhead(): the record's status, and its sorted text's fingerprint when known.
    bool readAhead_ = false;
    CsvReader::Status ahead_ = CsvReader::End;
    bool aheadValueKnown_ = false;
    Fingerprint aheadValue_;
};

// The output pin's rows written as CSV: a header from the first row's names, then one
// record per row. Doubles are written in the shortest form that reads back equal. A header
// that the reader would refuse as too long fails the run before any of it is written; one
// that names a column twice is written, with a warning on the log for each name it repeats.
class CsvSink : public RowSink
{
public:
    CsvSink(int fd, GlobalParameters *context);

    void writeRow(const OneRow &row) override;
    // The header alone, for a table without rows; nothing when a row has been written.
    void writeHeaderOnly(const OneRow &columns);
    // From now on, rows give the header and no record: only the columns are wanted.
    void dropRows() { dropRows_ = true; }
    // Flushes; false when any write failed (the cause in error()).
    bool finish();
    // See CsvWriter::stopWhen.
    void stopWhen(StopFlag stop) { writer_.stopWhen(stop); }
    QString error() const;
    quint64 rows() const { return rows_; }

private:
    void write(const OneRow &row);
    void writeCell(const OneRow &row, int i);
    // A number cell in the shortest form that reads back equal.
    template <class Number> void writeNumber(const char *cell)
    {
        Number value;
        std::memcpy(&value, cell, sizeof value);
        char digits[32];
        auto r = std::to_chars_result{digits, std::errc()};
        // A whole number below 10^5 is shortest as its digits, and an integer prints faster;
        // from 10^5 on some are shorter with an exponent (1e+05).
        if constexpr (std::is_floating_point<Number>::value) {
            if (value >= 0 && value < 1e5 && value == Number(int(value)) && !std::signbit(value))
                r = std::to_chars(digits, digits + sizeof digits, int(value));
        }
        if (r.ptr == digits)
            r = std::to_chars(digits, digits + sizeof digits, value);
        writer_.plainField(digits, std::size_t(r.ptr - digits));
    }
    void writeHeader(const OneRow &row);
    // Fails the run with the sink's own failure: no write has failed.
    void fail(const QString &why);

    CsvWriter writer_;
    GlobalParameters *context_;
    QString error_; // a failure of the sink's own, before the writer's
    bool headerDone_ = false;
    bool dropRows_ = false;
    quint64 rows_ = 0;
};
