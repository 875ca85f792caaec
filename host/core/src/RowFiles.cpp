/*
 * Writes rows to a binary file and reads them back one at a time, each side through its own
 * buffer. The writer takes the header from the first row, and closeHD adds the trailer and tells
 * whether the file is whole; the destructor only closes the descriptor, so closeHD must be called
 * and its result checked. The reader takes in the header in init, then fills the same row object
 * at each readFromHD and checks the row count against the trailer. After an error, either side
 * refuses further rows until a file is opened again.
 */
#include "pelquora/RowFiles.h"

#include "pelquora/Cells.h"
#include "pelquora/MainUI.h"
#include "pelquora/MessageQuotes.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// A row file: a header, the rows, and a trailer.
//   header:  "PQROWS1\n", u32 columns, then per column u32 meta code, i32 meta value,
//            u32 name length in UTF-16 units and the units
//   row:     'R', then per column its cell: a text cell as it is in memory (missing cells
//            as the missing cell), a number as a presence byte and its 4 or 8 bytes
//   trailer: 'E' and the u64 number of rows
// All integers little-endian.
namespace {

constexpr char kMagic[8] = {'P', 'Q', 'R', 'O', 'W', 'S', '1', '\n'};
constexpr char kRow = 'R';
constexpr char kEnd = 'E';
constexpr std::size_t kBufferSize = 256 * 1024;

// Writer and reader both derive the cell layout from this, so a change here changes the file
// format. Codes other than Double and Key count as text.
char kindOf(const MetaInfo &meta)
{
    return meta.code == MetaInfo::Double ? 'F' : meta.code == MetaInfo::Key ? 'K' : 'T';
}

std::size_t numberSize(char kind)
{
    return kind == 'F' ? 8 : 4;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void PinOutMetaData::clear()
{
    names.clear();
    metas.clear();
}

CItemHDWriter::CItemHDWriter() = default;

CItemHDWriter::~CItemHDWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int CItemHDWriter::openHD(const QString &path, GlobalParameters *, int, int, const QString &)
{
    // A file still open is finished with its trailer first; the result of that is dropped.
    if (fd_ >= 0)
        closeHD(0);
    path_ = path;
    failed_ = false;
    headerWritten_ = false;
    used_ = 0;
    rows_ = 0;
    // O_EXCL refuses a path that exists, so no file is overwritten, and 0600 leaves the new one to
    // its owner alone.
    fd_ =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        MainUI::addLog(MainUI::LogError,
                       QStringLiteral("Cannot create '%1': %2").arg(quotedLine(path), errnoText()));
        return 0;
    }
    if (!buffer_)
        buffer_.reset(new char[kBufferSize]);
    return 1;
}

bool CItemHDWriter::flush()
{
    std::size_t done = 0;
    while (done < used_) {
        ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
        // A signal can interrupt the write before it takes a byte; it is then tried again. A write
        // that takes only part goes on from done.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            MainUI::addLog(
                MainUI::LogError,
                QStringLiteral("Cannot write '%1': %2").arg(quotedLine(path_), errnoText()));
            failed_ = true;
            used_ = 0;
            return false;
        }
        done += std::size_t(n);
    }
    used_ = 0;
    return true;
}

bool CItemHDWriter::put(const void *data, std::size_t n)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        // Flushes only when the buffer is full and bytes are still waiting, so a value may be
        // split: with 3 bytes free, an 8-byte number puts 3 before the flush and 5 after it.
        if (used_ == kBufferSize && !flush())
            return false;
        std::size_t k = std::min(n, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, p, k);
        used_ += k;
        p += k;
        n -= k;
    }
    return true;
}

// The first row fixes the column count and kinds for the file; later rows are written by these
// kinds, whatever their own meta types say.
bool CItemHDWriter::writeHeader(const OneRow &row)
{
    columns_ = row.getNumberOfColumns();
    kinds_.resize(columns_);
    bool ok = put(kMagic, sizeof kMagic);
    uint32_t n = uint32_t(columns_);
    ok = ok && put(&n, 4);
    for (int i = 0; i < columns_ && ok; ++i) {
        const MetaInfo &m = row.getMetaType(i);
        kinds_[i] = kindOf(m);
        const QString &name = row.colName(i);
        uint32_t len = uint32_t(name.size());
        ok = put(&m.code, 4) && put(&m.value, 4) && put(&len, 4) &&
             put(name.utf16(), 2 * std::size_t(len));
    }
    headerWritten_ = true;
    return ok;
}

bool CItemHDWriter::writeToHD(const OneRow &row)
{
    if (fd_ < 0 || failed_)
        return false;
    if (!headerWritten_ && !writeHeader(row))
        return false;
    // A row carries no column count in the file, so one of another width would shift all that the
    // reader takes after it.
    if (row.getNumberOfColumns() != columns_) {
        MainUI::addLog(MainUI::LogError,
                       QStringLiteral("Cannot write '%1': a row has %2 columns, the file %3")
                           .arg(quotedLine(path_))
                           .arg(row.getNumberOfColumns())
                           .arg(columns_));
        failed_ = true;
        return false;
    }
    if (!put(&kRow, 1))
        return false;
    for (int i = 0; i < columns_; ++i) {
        const char *cell = row.cell(i);
        // A text cell tells its own length, and a missing one is written as missingCell, so text
        // needs no presence byte.
        if (kinds_[i] == 'T') {
            const auto *c = reinterpret_cast<const unsigned char *>(
                cell ? cell : reinterpret_cast<const char *>(TextCell::missingCell));
            if (!put(c, TextCell::cellSize(c)))
                return false;
        } else {
            // A number has no value that means missing, hence this byte: a missing key takes 1
            // byte, a present one 5.
            const char present = cell ? 1 : 0;
            if (!put(&present, 1) || (cell && !put(cell, numberSize(kinds_[i]))))
                return false;
        }
    }
    ++rows_;
    return true;
}

bool CItemHDWriter::closeHD(int)
{
    // A second call changes nothing and repeats the outcome of the first.
    if (fd_ < 0)
        return !failed_;
    bool ok = !failed_;
    // A file without rows still gets a header, of zero columns, so that the reader accepts it.
    if (ok && !headerWritten_) {
        OneRow none;
        ok = writeHeader(none);
    }
    // After an earlier failure no trailer is written, so the reader finds the file cut short.
    ok = ok && put(&kEnd, 1) && put(&rows_, 8) && flush();
    // Closes after a failure too, to release the descriptor. An error that shows only at close
    // also means the file may not be whole.
    if (::close(fd_) != 0 && ok) {
        MainUI::addLog(MainUI::LogError,
                       QStringLiteral("Cannot close '%1': %2").arg(quotedLine(path_), errnoText()));
        ok = false;
    }
    fd_ = -1;
    failed_ = !ok;
    return ok;
}

CItemHDReader::CItemHDReader(PinOutMetaData *meta, bool deleteOnClose)
    : meta_(meta), deleteOnClose_(deleteOnClose)
{
}

CItemHDReader::~CItemHDReader()
{
    closeHD();
}

// Logs only the first reason, as later ones follow from it: a file of 3 bytes is logged as cut
// short, not as "not a row file". Returns false so that callers can return the call itself.
bool CItemHDReader::fail(const QString &why)
{
    if (!failed_)
        MainUI::addLog(MainUI::LogError,
                       QStringLiteral("Cannot read '%1': %2").arg(quotedLine(path_), why));
    failed_ = true;
    return false;
}

// Makes at least need unread bytes stand at begin_; need may be at most kBufferSize, as the buffer
// does not grow. With begin_ 10 and end_ 14, the 4 unread bytes move to the front before more are
// read.
bool CItemHDReader::fill(std::size_t need)
{
    if (end_ - begin_ >= need)
        return true;
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < need) {
        std::size_t n = std::fread(buffer_.get() + end_, 1, kBufferSize - end_, file_);
        if (n == 0)
            return std::ferror(file_) ? fail(errnoText())
                                      : fail(QStringLiteral("the file is cut short"));
        end_ += n;
    }
    return true;
}

// Asks fill for one byte at a time and copies whatever is there, so n may be larger than the
// buffer.
bool CItemHDReader::take(void *out, std::size_t n)
{
    char *o = static_cast<char *>(out);
    while (n > 0) {
        if (!fill(1))
            return false;
        std::size_t k = std::min(n, end_ - begin_);
        std::memcpy(o, buffer_.get() + begin_, k);
        begin_ += k;
        o += k;
        n -= k;
    }
    return true;
}

// Tells whether n more bytes can follow, so that a damaged length is refused before memory is
// asked for. In a file of 1000 bytes with 600 read, 100 of them still in the buffer, 100 + 400 =
// 500 are left.
bool CItemHDReader::holds(std::size_t n) const
{
    const long read = std::ftell(file_);
    if (read < 0 || std::uint64_t(read) > fileSize_)
        return false;
    return n <= end_ - begin_ + (fileSize_ - std::uint64_t(read));
}

bool CItemHDReader::init(GlobalParameters *, const QString &path, int, int, bool, bool)
{
    // Must come before path_ changes, since it may remove the file of the old path, and before the
    // loop below, which appends to an emptied kinds_.
    closeHD();
    path_ = path;
    failed_ = atEnd_ = false;
    rowsRead_ = 0;
    begin_ = end_ = 0;
    file_ = std::fopen(QFile::encodeName(path).constData(), "rbe");
    if (!file_)
        return fail(errnoText());
    struct stat info;
    if (fstat(fileno(file_), &info) != 0)
        return fail(errnoText());
    fileSize_ = std::uint64_t(info.st_size);
    if (!buffer_)
        buffer_.reset(new char[kBufferSize]);
    char magic[sizeof kMagic];
    uint32_t columns;
    if (!take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return fail(QStringLiteral("not a row file"));
    if (!take(&columns, 4))
        return false;
    QVector<QString> names;
    QVector<MetaInfo> metas;
    for (uint32_t i = 0; i < columns; ++i) {
        MetaInfo m;
        uint32_t len;
        if (!take(&m.code, 4) || !take(&m.value, 4) || !take(&len, 4))
            return false;
        if (len > uint32_t(std::numeric_limits<int>::max() / 2) || !holds(2 * std::size_t(len)))
            return fail(QStringLiteral("the file is cut short"));
        QString name(int(len), Qt::Uninitialized);
        if (!take(name.data(), 2 * std::size_t(len)))
            return false;
        names.append(name);
        metas.append(m);
        kinds_.append(kindOf(m));
    }
    // Sizes the row's metas and cells, so it has to precede setMetaType.
    row_.setColName(names);
    for (int i = 0; i < metas.size(); ++i)
        row_.setMetaType(i, metas[i]);
    if (meta_) {
        meta_->names = names;
        meta_->metas = metas;
    }
    return true;
}

OneRow *CItemHDReader::readFromHD()
{
    if (!file_ || failed_ || atEnd_)
        return nullptr;
    char marker;
    // The end of the file is no normal end here: a whole file ends with the kEnd marker, so
    // running out of bytes is an error.
    if (!take(&marker, 1))
        return nullptr;
    if (marker == kEnd) {
        uint64_t rows;
        if (!take(&rows, 8))
            return nullptr;
        if (rows != rowsRead_) {
            fail(QStringLiteral("it holds %1 rows of %2").arg(rowsRead_).arg(rows));
            return nullptr;
        }
        atEnd_ = true;
        return nullptr;
    }
    if (marker != kRow) {
        fail(QStringLiteral("damaged row"));
        return nullptr;
    }
    // The previous row's cells end here, and their memory is used again; a caller that needs them
    // longer must copy the bytes first.
    cells_.reset();
    for (int i = 0; i < kinds_.size(); ++i) {
        char *cell;
        if (kinds_[i] == 'T') {
            unsigned char prefix[TextCell::kMaxPrefix];
            int p = 0;
            // The prefix ends at the first byte with its top bit set, or after kMaxPrefix bytes,
            // so its length is known only by reading it.
            do {
                if (!take(prefix + p, 1))
                    return nullptr;
            } while (!(prefix[p++] & 0x80) && p < TextCell::kMaxPrefix);
            uint32_t v;
            TextCell::readPrefix(prefix, &v);
            // The prefix value is one more than the number of units: 4 means 3 units, 6 bytes,
            // while 0 and 1 have none.
            const std::size_t bytes = v > 1 ? 2 * std::size_t(v - 1) : 0;
            if (!holds(bytes)) {
                fail(QStringLiteral("the file is cut short"));
                return nullptr;
            }
            cell = cells_.alloc(p + bytes);
            if (!cell) {
                fail(QStringLiteral("out of memory"));
                return nullptr;
            }
            // Prefix and units are put together again as in the file, the layout that TextCell
            // reads.
            std::memcpy(cell, prefix, p);
            if (!take(cell + p, bytes))
                return nullptr;
        } else {
            char present;
            if (!take(&present, 1))
                return nullptr;
            cell = nullptr;
            if (present) {
                cell = cells_.alloc(numberSize(kinds_[i]));
                if (!cell) {
                    fail(QStringLiteral("out of memory"));
                    return nullptr;
                }
                if (!take(cell, numberSize(kinds_[i])))
                    return nullptr;
            }
        }
        row_.setCol(i, cell);
    }
    ++rowsRead_;
    // The reader keeps ownership, and the next call overwrites this same row.
    return &row_;
}

void CItemHDReader::closeHD()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        // A file that could not be opened is not removed, as file_ is null then.
        if (deleteOnClose_)
            QFile::remove(path_);
    }
    kinds_.clear();
}
