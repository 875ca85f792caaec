#include "Csv.h"

#include "Utf8.h"

#include <pelquora/MessageQuotes.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadSize = 1 << 20;

// The bytes that make a field need quotes: LF, CR, '"' and ',', all below 64.
bool needsQuotes(char c)
{
    constexpr uint64_t quoted = 1ull << '\n' | 1ull << '\r' | 1ull << '"' | 1ull << ',';
    const auto b = static_cast<unsigned char>(c);
    return b < 64 && ((quoted >> b) & 1);
}

constexpr std::size_t kLongText = 32;

// Whether any of the n bytes needs quotes: a long text is searched for each of the four by
// the C library's own scan, a short one eight bytes at a time, each compared with the four.
bool anyNeedsQuotes(const char *bytes, std::size_t n)
{
    if (n >= kLongText)
        return std::memchr(bytes, ',', n) || std::memchr(bytes, '"', n) ||
               std::memchr(bytes, '\n', n) || std::memchr(bytes, '\r', n);
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const auto hasByte = [](uint64_t w, char c) {
        const uint64_t x = w ^ (ones * static_cast<unsigned char>(c));
        return (x - ones) & ~x & highs;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        if (hasByte(w, '\n') | hasByte(w, '\r') | hasByte(w, '"') | hasByte(w, ','))
            return true;
    }
    for (; i < n; ++i)
        if (needsQuotes(bytes[i]))
            return true;
    return false;
}

} // namespace

QString headerTooLongText()
{
    return QStringLiteral("the header is longer than %1 MiB").arg(kMaxHeaderBytes >> 20);
}

CsvReader::CsvReader(int fd, QString name)
    : fd_(fd), name_(quotedLine(name)), buffer_(new char[kReadSize])
{
    // Reserved, so that emptying the fields for the next record keeps their memory.
    fields_.reserve(1024);
}

bool CsvReader::refill()
{
    if (eof_)
        return false;
    consumed_ += qint64(end_);
    pos_ = end_ = 0;
    crs_ = false;
    return readMore();
}

bool CsvReader::readMore()
{
    if (eof_)
        return false;
    for (;;) {
        if (!waitUnlessStopped(fd_, POLLIN, stop_)) {
            readFailed(QStringLiteral("%1: interrupted").arg(name_));
            return false;
        }
        ssize_t n = ::read(fd_, buffer_.get() + end_, kReadSize - end_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readFailed(QStringLiteral("%1: cannot read: %2").arg(name_, errnoText()));
            return false;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        crs_ = crs_ || std::memchr(buffer_.get() + end_, '\r', std::size_t(n));
        end_ += std::size_t(n);
        return true;
    }
}

void CsvReader::readFailed(const QString &why)
{
    error_ = why;
    failed_ = true;
    eof_ = true;
}

bool CsvReader::available()
{
    if (pos_ < end_)
        return true;
    if (!refill())
        return false;
    if (!started_) {
        // A UTF-8 byte-order mark may stand before the first record; a pipe may hand it over
        // in more than one read.
        started_ = true;
        while (end_ - pos_ < 3 && readMore()) {
        }
        if (end_ - pos_ >= 3 && std::memcmp(buffer_.get() + pos_, "\xEF\xBB\xBF", 3) == 0)
            pos_ += 3;
        if (pos_ == end_)
            return available();
    }
    return headerWithinBound();
}

static_assert(CsvReader::kMaxField <= std::size_t(INT_MAX), "a field's size is an int");
static_assert(kMaxHeaderBytes + kReadSize < CsvReader::kMaxField,
              "the header fails at its own bound before any of its fields is too long");

CsvReader::Status CsvReader::fail(const QString &why, qint64 line)
{
    error_ = QStringLiteral("%1:%2: %3").arg(name_).arg(line).arg(why);
    failed_ = true;
    return Error;
}

bool CsvReader::headerWithinBound()
{
    if (!inHeader_ || position() - recordStart_ <= qint64(kMaxHeaderBytes))
        return true;
    fail(headerTooLongText(), recordLine_);
    return false;
}

bool CsvReader::fieldTooLong()
{
    if (fields_.size() - fieldBegin_ <= kMaxField)
        return false;
    failed_ = true;
    return true;
}

void CsvReader::skipLineEnd()
{
    const bool cr = buffer_[pos_] == '\r';
    ++pos_;
    if (cr) {
        if (pos_ == end_)
            refill();
        if (pos_ < end_ && buffer_[pos_] == '\n')
            ++pos_;
    }
    ++line_;
}

qint64 CsvReader::lineEndsIn(const char *p, const char *q) const
{
    // Every CR, and every LF that no CR stands right before. That CR may have come in an
    // earlier read: it is then the field's last byte so far (a pair of quotes leaves a quote
    // there, the opening quote nothing).
    qint64 ends = 0;
    if (crs_) {
        for (const char *l = p;
             (l = static_cast<const char *>(std::memchr(l, '\r', std::size_t(q - l)))) != nullptr;
             ++l)
            ++ends;
    }
    for (const char *l = p;
         (l = static_cast<const char *>(std::memchr(l, '\n', std::size_t(q - l)))) != nullptr;
         ++l) {
        const bool afterCr =
            l > p ? l[-1] == '\r' : fields_.size() > fieldBegin_ && fields_.back() == '\r';
        ends += afterCr ? 0 : 1;
    }
    return ends;
}

void CsvReader::endField(bool quoted)
{
    fieldEnds_.push_back(fields_.size());
    quoted_.push_back(quoted);
    fieldBegin_ = fields_.size();
}

CsvReader::Status CsvReader::endRecord(bool quoted)
{
    endField(quoted);
    if (!headerWithinBound())
        return Error;
    if (inHeader_) {
        inHeader_ = false;
        maxFields_ = fieldEnds_.size();
    }
    return Record;
}

std::optional<CsvReader::Status> CsvReader::afterField(bool quoted, const char *stray)
{
    const char c = buffer_[pos_];
    if (c == ',') {
        endField(quoted);
        if (fieldEnds_.size() >= maxFields_)
            return fail(QStringLiteral("more fields than the header's %1").arg(maxFields_),
                        recordLine_);
        ++pos_;
        return std::nullopt;
    }
    if (c == '\n' || c == '\r') {
        skipLineEnd();
        return endRecord(quoted);
    }
    return fail(QString::fromLatin1(stray), line_);
}

CsvReader::Status CsvReader::next()
{
    fields_.clear();
    fieldBegin_ = 0;
    fieldEnds_.clear();
    quoted_.clear();
    if (failed_)
        return Error;

    enum State
    {
        FieldStart,
        Unquoted,
        Quoted,
        QuoteInQuoted, // a quote inside a quoted field: the end, or the first of a pair
    };
    State state = FieldStart;
    bool any = false; // the record has begun
    qint64 quoteLine = 0;
    recordLine_ = line_;
    recordStart_ = position();

    for (;;) {
        if (!available()) {
            if (failed_)
                return Error;
            if (!any)
                return End;
            if (state == Quoted)
                return fail(QStringLiteral("a quote opened here is never closed"), quoteLine);
            return endRecord(state == QuoteInQuoted);
        }
        const char *p = buffer_.get() + pos_;
        const char *e = buffer_.get() + end_;
        any = true;
        switch (state) {
        case FieldStart:
            if (*p == '"') {
                state = Quoted;
                quoteLine = line_;
                ++pos_;
                break;
            }
            state = Unquoted;
            [[fallthrough]];
        case Unquoted: {
            // Take the plain bytes up to the next special one in one go.
            const char *q = p;
            while (q < e && *q != ',' && *q != '\n' && *q != '\r' && *q != '"')
                ++q;
            if (q > p) {
                fields_.append(p, std::size_t(q - p));
                pos_ += std::size_t(q - p);
                if (fieldTooLong())
                    return TooLong;
                break;
            }
            if (auto done = afterField(false, "a quote inside an unquoted field"))
                return *done;
            state = FieldStart;
            break;
        }
        case Quoted: {
            const auto *quote = static_cast<const char *>(std::memchr(p, '"', std::size_t(e - p)));
            const char *q = quote ? quote : e;
            line_ += lineEndsIn(p, q);
            fields_.append(p, std::size_t(q - p));
            pos_ += std::size_t(q - p);
            if (q < e) {
                state = QuoteInQuoted;
                ++pos_;
            }
            // A pair of quotes adds one byte, and the scan after it comes here.
            if (fieldTooLong())
                return TooLong;
            break;
        }
        case QuoteInQuoted:
            if (*p == '"') {
                fields_.push_back('"');
                state = Quoted;
                ++pos_;
                break;
            }
            if (auto done = afterField(true, "text after a closing quote"))
                return *done;
            state = FieldStart;
            break;
        }
    }
}

CsvWriter::CsvWriter(int fd) : fd_(fd), buffer_(new char[kSize]) {}

CsvWriter::~CsvWriter() = default;

bool CsvWriter::flush()
{
    if (!failed_ && !writeAll(fd_, buffer_.get(), used_, stop_, &error_))
        failed_ = true;
    used_ = 0;
    return !failed_;
}

void CsvWriter::raw(const char *bytes, std::size_t n)
{
    while (n > 0) {
        if (used_ == kSize)
            flush();
        std::size_t k = std::min(n, kSize - used_);
        std::memcpy(buffer_.get() + used_, bytes, k);
        used_ += k;
        bytes += k;
        n -= k;
    }
}

void CsvWriter::textField(const unsigned char *units, std::size_t n)
{
    // A short ASCII text that needs no quotes, such as a count, is copied as it is read;
    // bytes written past the end of the data are overwritten later. The empty text, written
    // as "", takes the long way.
    const std::size_t separatorBytes = atRecordStart_ ? 0 : 1;
    if (n >= 1 && n <= kShortText && kSize - used_ > kShortText + 1) {
        char *out = buffer_.get() + used_;
        out[0] = ',';
        std::size_t i = 0;
        while (i < n && units[2 * i + 1] == 0 && !needsQuotes(char(units[2 * i])) &&
               units[2 * i] < 0x80) {
            out[separatorBytes + i] = char(units[2 * i]);
            ++i;
        }
        if (i == n) {
            used_ += separatorBytes + n;
            atRecordStart_ = false;
            return;
        }
    }
    encodedField(units, n);
}

void CsvWriter::plainField(const char *bytes, std::size_t n)
{
    if (kSize - used_ <= n) {
        separator();
        raw(bytes, n);
        return;
    }
    if (!atRecordStart_)
        buffer_[used_++] = ',';
    atRecordStart_ = false;
    std::memcpy(buffer_.get() + used_, bytes, n);
    used_ += n;
}

void CsvWriter::field(const char *utf8, std::size_t n, bool emptyText)
{
    separator();
    if (n == 0) {
        if (emptyText)
            raw("\"\"", 2);
        return;
    }
    if (anyNeedsQuotes(utf8, n))
        quoted(utf8, n);
    else
        raw(utf8, n);
}

std::size_t CsvWriter::fieldSize(const char *utf8, std::size_t n, bool emptyText)
{
    if (n == 0)
        return emptyText ? 2 : 0;
    if (!anyNeedsQuotes(utf8, n))
        return n;
    return n + 2 + std::size_t(std::count(utf8, utf8 + n, '"'));
}

void CsvWriter::quoted(const char *utf8, std::size_t n)
{
    put('"');
    const char *start = utf8;
    for (std::size_t i = 0; i < n; ++i) {
        if (utf8[i] == '"') {
            raw(start, std::size_t(utf8 + i + 1 - start));
            start = utf8 + i; // the quote again, doubled
        }
    }
    raw(start, std::size_t(utf8 + n - start));
    put('"');
}

void CsvWriter::encodedField(const unsigned char *units, std::size_t n)
{
    // A unit takes at most three bytes (a pair of surrogates four), and only a quote, which
    // takes one, doubles. A text is quoted only for one of the one-byte specials, so it ends
    // up at most 3n + 1 bytes long: 3(n - 1) and a doubled quote, within quotes; the empty
    // text takes two. One that might not fit an empty buffer goes through scratch memory.
    const std::size_t most = std::max<std::size_t>(3 * n + 1, 2);
    if (most > kSize) {
        Utf8::fromUtf16LE(units, long(n), &scratch_);
        field(scratch_.data(), scratch_.size(), true);
        return;
    }
    separator();
    if (kSize - used_ < most)
        flush();
    char *text = buffer_.get() + used_;
    const std::size_t length = Utf8::fromUtf16LE(units, long(n), text);
    if (length == 0) {
        raw("\"\"", 2);
        return;
    }
    if (!anyNeedsQuotes(text, length)) {
        used_ += length;
        return;
    }
    if (!std::memchr(text, '"', length)) {
        std::memmove(text + 1, text, length);
        text[0] = text[length + 1] = '"';
        used_ += length + 2;
        return;
    }
    const auto quotes = std::size_t(std::count(text, text + length, '"'));
    // Quoted in place, from the back: every byte moves right by the quotes before it, plus
    // one for the opening quote, so none is overwritten before it has been moved.
    char *to = text + length + quotes + 2;
    *--to = '"';
    for (std::size_t i = length; i-- > 0;) {
        *--to = text[i];
        if (text[i] == '"')
            *--to = '"';
    }
    *--to = '"';
    used_ += length + quotes + 2;
}

void CsvWriter::endRecord()
{
    put('\n');
    atRecordStart_ = true;
}
