#pragma once

#include "FileIo.h"

#include <pelquora/Cells.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A table's header takes at most this many bytes, its line end included: the reader refuses a
// longer one, and the writer writes none, so that every table that the host writes it reads
// back. Column names are few and short: 16 MiB is far past any table's header (a million
// columns of words), yet keeps a first line that never ends from filling memory.
constexpr std::size_t kMaxHeaderBytes = 16 << 20;

// Why a header past kMaxHeaderBytes is refused, by the reader and the writer alike.
QString headerTooLongText();

// Reads CSV (RFC 4180) from a file descriptor, one record at a time, without holding more
// than a record in memory. A byte-order mark at the start is skipped; a record ends in LF,
// CRLF or a lone CR. Each of the three is one line end to the line numbers, inside quoted
// fields too, where they are data. Fields are handed out as their raw UTF-8 bytes, quotes
// removed, with a flag that tells a quoted field from an unquoted one.
//
// The first record is the header, and whatever the input, a record stays bounded: the
// header takes at most kMaxHeaderBytes, a later record no more fields than the header, and
// no field more than kMaxField bytes. A record fails as soon as it breaks a bound.
class CsvReader
{
public:
    enum Status
    {
        Record,
        End,
        Error,
        // A field grew past kMaxField bytes; fieldCount() fields came before it, so its index
        // is fieldCount(). Reading ends there, as on an error, but error() is empty: the
        // caller, who knows the field's column, says what failed.
        TooLong,
    };

    // A text cell holds at most TextCell::kMaxValue - 1 UTF-16 units, and UTF-8 takes at
    // most three bytes a unit (a four-byte letter makes two): a field of more bytes than
    // three times that can become no cell, and an int holds its size.
    static constexpr std::size_t kMaxField = 3 * std::size_t(TextCell::kMaxValue - 1);

    CsvReader(int fd, QString name);

    Status next();
    // Reading ends in an error once *stop is set; the flag must outlive the reader.
    void stopWhen(StopFlag stop) { stop_ = stop; }

    int fieldCount() const { return int(fieldEnds_.size()); }
    const char *fieldData(int i) const { return fields_.data() + fieldStart(i); }
    int fieldSize(int i) const { return int(fieldEnds_[i] - fieldStart(i)); }
    bool fieldQuoted(int i) const { return quoted_[i] != 0; }

    // The line on which the last record began, from 1.
    qint64 recordLine() const { return recordLine_; }
    // Why reading failed, after Error.
    QString error() const { return error_; }
    QString name() const { return name_; }
    // Bytes consumed so far.
    qint64 position() const { return consumed_ + qint64(pos_); }

private:
    std::size_t fieldStart(int i) const { return i == 0 ? 0 : fieldEnds_[i - 1]; }

    // The bytes of the input, as reads hand them over.
    //
    // Makes bytes available at pos_; false at the end of the input or on a failure. Skips the
    // byte-order mark before the first record, and fails a header past its bound.
    bool available();
    // Reads the next bytes into the emptied buffer; false at the end or on an error.
    bool refill();
    // The same, but after the bytes in the buffer, which stay.
    bool readMore();
    // A read that failed: there is no line to name, and nothing more is read.
    void readFailed(const QString &why);

    // The records that the bytes make.
    //
    // Sets the failure, which names the line.
    Status fail(const QString &why, qint64 line);
    // True while the record is not a header that has taken more than kMaxHeaderBytes; false,
    // with the failure set, once it has.
    bool headerWithinBound();
    // After a field's bytes have grown: true, with the failure set, once they pass kMaxField.
    bool fieldTooLong();
    void endField(bool quoted);
    // At the byte after a field's text: a comma ends the field and starts the next, a line
    // end ends the record; any other byte is the fault that stray names. Nothing while the
    // record goes on, else the record's status.
    std::optional<Status> afterField(bool quoted, const char *stray);
    Status endRecord(bool quoted);
    // At LF or CR: consumes LF, CRLF or a lone CR.
    void skipLineEnd();
    // The line ends in the quoted field's bytes from p to q (CR, LF and CRLF one each).
    qint64 lineEndsIn(const char *p, const char *q) const;

    int fd_;
    QString name_;
    StopFlag stop_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    qint64 consumed_ = 0;
    bool eof_ = false;
    bool failed_ = false; // reading has ended in a failure
    bool crs_ = false;    // the buffer holds a CR
    bool started_ = false;
    qint64 line_ = 1;
    qint64 recordLine_ = 0;
    qint64 recordStart_ = 0;
    bool inHeader_ = true;
    std::size_t maxFields_ = SIZE_MAX; // the header's field count, once it has been read
    std::string fields_;
    std::size_t fieldBegin_ = 0; // where the field being read starts in fields_
    std::vector<std::size_t> fieldEnds_;
    std::vector<char> quoted_;
    QString error_;
};

// Writes CSV to a file descriptor through a buffer: quotes a field only where it must,
// and writes an empty text as "" so that it reads back apart from a missing value.
class CsvWriter
{
public:
    explicit CsvWriter(int fd);
    ~CsvWriter();

    // Writing fails once *stop is set; the flag must outlive the writer.
    void stopWhen(StopFlag stop) { stop_ = stop; }

    void field(const char *utf8, std::size_t n, bool emptyText);
    // The bytes that field() writes for the same text, its separator left out, quotes and their
    // doubling included: those that the reader takes for the field.
    static std::size_t fieldSize(const char *utf8, std::size_t n, bool emptyText);
    // A text field given as n little-endian UTF-16 units, encoded straight into the buffer
    // (a lone surrogate becomes U+FFFD); the same bytes as field() on their UTF-8.
    void textField(const unsigned char *units, std::size_t n);
    // A field whose bytes never need quotes, such as a number's.
    void plainField(const char *bytes, std::size_t n);
    void missing() { separator(); }
    void endRecord();
    // False once a write has failed; error() tells why.
    bool flush();
    bool failed() const { return failed_; }
    QString error() const { return error_; }

    // Appends raw bytes: the caller has made sure they need no quotes.
    void raw(const char *bytes, std::size_t n);

private:
    void separator()
    {
        if (!atRecordStart_)
            put(',');
        atRecordStart_ = false;
    }
    void put(char c)
    {
        if (used_ == kSize)
            flush();
        buffer_[used_++] = c;
    }
    void quoted(const char *utf8, std::size_t n);
    void encodedField(const unsigned char *units, std::size_t n);

    static constexpr std::size_t kSize = 1 << 20;
    static constexpr std::size_t kShortText = 16;
    int fd_;
    StopFlag stop_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool atRecordStart_ = true;
    bool failed_ = false;
    QString error_;
    std::string scratch_; // a text too long to be encoded in the buffer
};
