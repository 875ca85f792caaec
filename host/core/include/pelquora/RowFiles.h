#pragma once

#include "Export.h"
#include "MetaInfo.h"
#include "OneRow.h"
#include "RowBuffer.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <cstdio>
#include <memory>

class GlobalParameters;

// The column names and meta types of a row file, filled by the reader from its header.
class PELQUORACORE_EXPORT PinOutMetaData
{
public:
    void clear();

    QVector<QString> names;
    QVector<MetaInfo> metas;
};

// Writes rows to a temporary row file. The file is created exclusively, readable and
// writable by its owner alone, and buffered. The first row fixes the columns. A failed
// write or close answers false and logs its cause; closeHD() ends the file with a trailer
// without which a reader reports the file as cut short.
class PELQUORACORE_EXPORT CItemHDWriter
{
public:
    CItemHDWriter();
    ~CItemHDWriter();
    CItemHDWriter(const CItemHDWriter &) = delete;
    CItemHDWriter &operator=(const CItemHDWriter &) = delete;

    // Nonzero on success.
    int openHD(const QString &path, GlobalParameters *context, int pin, int flags,
               const QString &comment);
    bool isOpen() const { return fd_ >= 0; }
    bool writeToHD(const OneRow &row);
    // Flushes and closes; false when any write or the close failed.
    bool closeHD(int state);

private:
    bool put(const void *data, std::size_t n);
    bool flush();
    bool writeHeader(const OneRow &row);

    int fd_ = -1;
    QString path_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool headerWritten_ = false;
    int columns_ = 0;
    QVector<char> kinds_;
    quint64 rows_ = 0;
};

// Reads back the rows of a file written by CItemHDWriter. readFromHD() answers null at the
// end and on an error; hasError() tells the two apart (the cause is logged).
class PELQUORACORE_EXPORT CItemHDReader
{
public:
    CItemHDReader(PinOutMetaData *meta, bool deleteOnClose);
    ~CItemHDReader();
    CItemHDReader(const CItemHDReader &) = delete;
    CItemHDReader &operator=(const CItemHDReader &) = delete;

    bool init(GlobalParameters *context, const QString &path, int pin, int flags, bool a, bool b);
    OneRow *readFromHD();
    bool hasError() const { return failed_; }
    void closeHD();

private:
    bool fail(const QString &why);
    bool fill(std::size_t need);
    bool take(void *out, std::size_t n);
    // Whether the rest of the file has n more bytes: a length read from the file is checked
    // before memory is taken for it.
    bool holds(std::size_t n) const;

    PinOutMetaData *meta_;
    bool deleteOnClose_;
    QString path_;
    std::FILE *file_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool failed_ = false;
    bool atEnd_ = false;
    QVector<char> kinds_;
    quint64 rowsRead_ = 0;
    OneRow row_;
    RowBuffer cells_{64 * 1024};
};
