// The host's CSV reading and writing: what is read writes back in the canonical form, and
// each kind of bad input is an error with its file and line.

#include "CsvTable.h"
#include "failing_allocation.h"

#include <pelquora/Cells.h>

#include <QTemporaryFile>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads CSV from fd with the given column types, and the column declared sorted if any, and
// writes it back; on an input error the result is the error text.
std::string roundTripFrom(int fd, qint64 size, const ColumnTypes &types,
                          const QString &sortedBy = QString())
{
    QTemporaryFile out;
    out.open();
    GlobalParameters context;
    context.runState = GlobalParameters::Running;
    CsvSource source(fd, QStringLiteral("in.csv"), &context, size);
    if (!source.open(types, sortedBy, 'A'))
        return source.error().toStdString();
    CsvSink sink(out.handle(), &context);
    while (OneRow *row = source.nextRow())
        sink.writeRow(*row);
    sink.finish();
    if (!source.error().isEmpty())
        return source.error().toStdString();
    QFile back(out.fileName());
    back.open(QIODevice::ReadOnly);
    return back.readAll().toStdString();
}

// The text read from a file.
std::string roundTrip(const std::string &text, const ColumnTypes &types = {},
                      const QString &sortedBy = QString())
{
    QTemporaryFile in;
    in.open();
    in.write(text.data(), qint64(text.size()));
    in.flush();
    int inFd = ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY);
    const std::string result = roundTripFrom(inFd, qint64(text.size()), types, sortedBy);
    ::close(inFd);
    return result;
}

// The text read from a socket that hands over each chunk in a read of its own, as a pipe
// may: chunks of the given sizes, then the rest.
std::string roundTripInChunks(const std::string &text, const std::vector<std::size_t> &sizes)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
        return "no socket";
    std::size_t done = 0;
    for (std::size_t size : sizes) {
        ::write(ends[1], text.data() + done, size);
        done += size;
    }
    if (done < text.size())
        ::write(ends[1], text.data() + done, text.size() - done);
    ::close(ends[1]);
    const std::string result = roundTripFrom(ends[0], -1, {});
    ::close(ends[0]);
    return result;
}

// Reads a table fed through a socket as it is read, so that the input is never whole in
// memory: head, then chunk after chunk until n bytes of them went or the reader stopped,
// then tail. The error, or "" when the table reads; *sent counts the chunks' bytes that went.
std::string readFed(const std::string &head, const std::string &chunk, std::size_t n,
                    const std::string &tail, std::size_t *sent)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return "no socket";
    *sent = 0;
    std::thread writer([&] {
        const auto sendAll = [&](const char *bytes, std::size_t size) {
            while (size > 0) {
                const ssize_t k = ::send(ends[1], bytes, size, MSG_NOSIGNAL);
                if (k <= 0)
                    return false;
                bytes += k;
                size -= std::size_t(k);
            }
            return true;
        };
        bool ok = sendAll(head.data(), head.size());
        for (; ok && *sent < n; *sent += chunk.size())
            ok = sendAll(chunk.data(), std::min(n - *sent, chunk.size()));
        *sent = std::min(*sent, n);
        if (ok)
            sendAll(tail.data(), tail.size());
        ::close(ends[1]);
    });
    std::string error;
    {
        GlobalParameters context;
        context.runState = GlobalParameters::Running;
        CsvSource source(ends[0], QStringLiteral("in.csv"), &context, -1);
        if (source.open({}, QString(), 'A')) {
            while (source.nextRow()) {
            }
        }
        error = source.error().toStdString();
    }
    ::close(ends[0]);
    writer.join();
    return error;
}

// A table whose one record is a field of n bytes.
std::string readLongField(std::size_t n)
{
    std::size_t sent;
    return readFed("a\n", std::string(1 << 20, 'x'), n, "\n", &sent);
}

TEST(CsvTest, ReadsAndWritesTheCanonicalForm)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a,b\n1,2\n", "a,b\n1,2\n"},
        {"\xEF\xBB\xBF"
         "a,b\r\n1,2\r\n",
         "a,b\n1,2\n"},                       // BOM skipped, CRLF in, LF out
        {"a,b\n1,2", "a,b\n1,2\n"},           // no final line end
        {"a,b\n,\"\"\n", "a,b\n,\"\"\n"},     // missing and empty text
        {"a,b\n\"x\",\"y\"\n", "a,b\nx,y\n"}, // quotes only where needed
        {"a\n\"he said \"\"hi\"\"\"\n", "a\n\"he said \"\"hi\"\"\"\n"},
        {"a,b\n\"line\r\nbreak\",\"1,2\"\n", "a,b\n\"line\r\nbreak\",\"1,2\"\n"},
        {"a\n  blanks  \n", "a\n  blanks  \n"},
        {"id,name\r1,Smith\r2,Jones\r", "id,name\n1,Smith\n2,Jones\n"}, // lone CRs
        {"a\nlone\rcr\r\n", "a\nlone\ncr\n"},
        {"a\n\"lone\rcr\"\r", "a\n\"lone\rcr\"\n"}, // data inside quotes
        {"a\n\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\n", "a\n\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\n"},
        {"\"\",x\n1,2\n", "\"\",x\n1,2\n"}, // an empty column name
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

TEST(CsvTest, AByteOrderMarkIsSkippedHoweverItArrives)
{
    const std::string text = "\xEF\xBB\xBF"
                             "a,b\n1,2\n";
    const std::vector<std::size_t> chunkings[] = {
        {1, 1, 1, 1, 1, 1}, {1, 1}, {2}, {1, 2}, {2, 2}, {3}, {text.size()},
    };
    for (const auto &sizes : chunkings)
        EXPECT_EQ(roundTripInChunks(text, sizes), "a,b\n1,2\n") << testing::PrintToString(sizes);
}

// A CR and its LF in reads of their own, outside quotes and in: each split of the table.
TEST(CsvTest, LineEndsAreOneHoweverTheyArrive)
{
    const std::string good = "a\r\n\"x\r\ny\r\"\r1\r\n";
    const std::string bad = "a\r\n\"x\r\ny\r\"\r\n\"bad\"x\r\n";
    for (std::size_t k = 1; k < bad.size(); ++k) {
        SCOPED_TRACE(k);
        if (k < good.size()) {
            EXPECT_EQ(roundTripInChunks(good, {k}), "a\n\"x\r\ny\r\"\n1\n");
        }
        EXPECT_EQ(roundTripInChunks(bad, {k}), "in.csv:5: text after a closing quote");
    }
}

TEST(CsvTest, TypedColumnsHoldNumbers)
{
    EXPECT_EQ(roundTrip("f,k,t\n0.1,-7,x\n,,\n1e300,2147483647,\n", {{"f", 'F'}, {"k", 'K'}}),
              "f,k,t\n0.1,-7,x\n,,\n1e+300,2147483647,\n");
    EXPECT_EQ(roundTrip("f\n0.30000000000000004\n", {{"f", 'F'}}), "f\n0.30000000000000004\n");
    // Below the smallest double: the nearest one, as strtod gives it; a subnormal stays one.
    EXPECT_EQ(roundTrip("f\n1e-400\n-1e-400\n0." + std::string(400, '0') + "1\n2e-320\n2.5e-324\n",
                        {{"f", 'F'}}),
              "f\n0\n-0\n0\n2e-320\n5e-324\n");
}

TEST(CsvTest, AFieldMayBeManyMegabytes)
{
    const std::string big(5 * 1024 * 1024 + 7, 'x');
    EXPECT_EQ(roundTrip("a,b\n\"" + big + "\",1\n"), "a,b\n" + big + ",1\n");
}

// A text cell counts its UTF-16 units, plus one, in at most 28 bits.
TEST(CsvTest, AFieldTooLongForATextCellIsAnError)
{
    const std::size_t kMostUnits = (1u << 28) - 2;
    EXPECT_EQ(readLongField(kMostUnits), "");
    EXPECT_EQ(readLongField(kMostUnits + 1),
              "in.csv:2: column 'a' is longer than a text cell's limit of 268435454 UTF-16 units");
}

// A record that never ends fails once it breaks a bound, with the input still coming.
TEST(CsvTest, ARecordThatNeverEndsFailsAtItsBound)
{
    const std::string megabyte(1 << 20, 'x');
    const std::string zeros(1 << 20, '\0');
    std::string fields;
    while (fields.size() < (1 << 20))
        fields += "a,";
    const std::string tooLong =
        "column 'b' is longer than a text cell's limit of 268435454 UTF-16 units";
    struct Case
    {
        const char *what;
        std::string head, chunk;
        std::size_t bound; // of the chunks' bytes the reader takes
        std::string error;
    } cases[] = {
        {"a header of NULs", "", zeros, 16 << 20, "in.csv:1: the header is longer than 16 MiB"},
        {"a header of fields", "", fields, 16 << 20, "in.csv:1: the header is longer than 16 MiB"},
        {"more fields than the header's", "a,b\n1,2\n", fields, 0,
         "in.csv:3: more fields than the header's 2"},
        {"an unquoted field", "a,b\n1,", megabyte, CsvReader::kMaxField, "in.csv:2: " + tooLong},
        {"a quoted field with pairs of quotes", "a,b\n1,\"\n\n", megabyte + "\"\"",
         CsvReader::kMaxField, "in.csv:2: " + tooLong},
    };
    const std::size_t kEndless = std::size_t(4) << 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t sent;
        EXPECT_EQ(readFed(c.head, c.chunk, kEndless, "", &sent), c.error);
        EXPECT_LT(sent, c.bound + (64 << 20));
    }
}

// The header may take 16 MiB, its line end included.
TEST(CsvTest, AHeaderHasABoundOfItsOwn)
{
    const std::string longest((16 << 20) - 1, 'x');
    EXPECT_EQ(roundTrip(longest + "\n1\n"), longest + "\n1\n");
    EXPECT_EQ(roundTrip(longest + "x\n1\n"), "in.csv:1: the header is longer than 16 MiB");
}

// The writer counts a field as it writes it, so that it knows a header's size before writing
// it: quotes around a field that needs them, doubled quotes, "" for an empty text.
TEST(CsvTest, AFieldIsCountedAsItIsWritten)
{
    const std::string names[] = {"",     "name",   "a,b", "\"",          "say \"hi\"",
                                 "x\ny", "x\r\ny", "\r",  "K\xc3\xb6ln", std::string(40, '"')};
    for (bool emptyText : {true, false}) {
        for (const std::string &name : names) {
            SCOPED_TRACE(name);
            QTemporaryFile out;
            ASSERT_TRUE(out.open());
            {
                CsvWriter writer(out.handle());
                writer.field(name.data(), name.size(), emptyText);
                ASSERT_TRUE(writer.flush());
            }
            EXPECT_EQ(std::size_t(out.size()),
                      CsvWriter::fieldSize(name.data(), name.size(), emptyText));
        }
    }
}

TEST(CsvTest, NoMemoryForACellIsNamed)
{
    for (char type : {'T', 'F'}) {
        SCOPED_TRACE(type);
        QTemporaryFile in;
        in.open();
        in.write("a\n1\n");
        in.flush();
        const int fd = ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY);
        GlobalParameters context;
        context.runState = GlobalParameters::Running;
        CsvSource source(fd, QStringLiteral("in.csv"), &context, -1);
        ColumnTypes types;
        if (type != 'T')
            types.append({QStringLiteral("a"), type});
        ASSERT_TRUE(source.open(types, QString(), 'A'));
        {
            FailingAllocation failing;
            EXPECT_EQ(source.nextRow(), nullptr);
        }
        EXPECT_EQ(source.error().toStdString(), "out of memory");
        ::close(fd);
    }
}

TEST(CsvTest, BadInputIsAnErrorWithFileAndLine)
{
    struct Case
    {
        const char *in;
        const char *error;
        ColumnTypes types;
    } cases[] = {
        {"a\n1\n\"open\n\n", "in.csv:3: a quote opened here is never closed", {}},
        {"a,b\n1,2\n3\n", "in.csv:3: 1 fields, but the header has 2", {}},
        {"a,b\n1,2\n\n3,4\n", "in.csv:3: a blank line, but the header has 2 fields", {}},
        {"a,b\r\n1,2\r\n\r\n", "in.csv:3: a blank line, but the header has 2 fields", {}},
        {"a,b\n\"\"\n", "in.csv:2: 1 fields, but the header has 2", {}},
        {"a\nab\"c\n", "in.csv:2: a quote inside an unquoted field", {}},
        {"a\n\"ab\"c\n", "in.csv:2: text after a closing quote", {}},
        {"a\n\xC3\x28\n", "in.csv:2: column 'a' is not valid UTF-8", {}},
        {"a\n\xED\xA0\x80\n", "in.csv:2: column 'a' is not valid UTF-8", {}}, // a surrogate
        {"a\n\xC0\xAF\n", "in.csv:2: column 'a' is not valid UTF-8", {}},     // overlong
        // the same after two-byte letters, which are decoded two at a time
        {"a\n\xD0\xB0\xC1\x80\xD0\xB0\n", "in.csv:2: column 'a' is not valid UTF-8", {}},
        {"a\n\xD0\xB0\xD0\xB0\xC1\x80\n", "in.csv:2: column 'a' is not valid UTF-8", {}},
        {"a\n\xD0\xB0\xD0\xB0\xD0\x28\n", "in.csv:2: column 'a' is not valid UTF-8", {}},
        {"k\n12x\n",
         "in.csv:2: column 'k' holds '12x', which is not a 32-bit integer",
         {{"k", 'K'}}},
        {"k\n2147483648\n",
         "in.csv:2: column 'k' holds '2147483648', which is not a 32-bit integer",
         {{"k", 'K'}}},
        {"f\n1,5\n", "in.csv:2: more fields than the header's 1", {{"f", 'F'}}},
        {"a,b\n1,2,3,4\n", "in.csv:2: more fields than the header's 2", {}},
        // lines counted after quoted line ends of every kind, and lone CRs between records
        {"a\n\"x\ny\nz\"\n\"bad\"x\n", "in.csv:5: text after a closing quote", {}},
        {"a\r\n\"x\r\ny\r\nz\"\r\n\"bad\"x\r\n", "in.csv:5: text after a closing quote", {}},
        {"a\r\"x\ry\rz\"\r\"bad\"x\r", "in.csv:5: text after a closing quote", {}},
        {"a\n\"x\r\r\n\ny\"\n1,2\n", "in.csv:6: more fields than the header's 1", {}},
        {"a\r1\r\"open\r\r", "in.csv:3: a quote opened here is never closed", {}},
        {"f\nabc\n", "in.csv:2: column 'f' holds 'abc', which is not a number", {{"f", 'F'}}},
        {"f\n1e400\n", "in.csv:2: column 'f' holds '1e400', which is not a number", {{"f", 'F'}}},
        {"f\n1e-400x\n",
         "in.csv:2: column 'f' holds '1e-400x', which is not a number",
         {{"f", 'F'}}},
        {"", "in.csv: no header line", {}},
        {"a\n", "in.csv: no column 'z' to type", {{"z", 'F'}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundTrip(c.in, c.types), c.error) << c.in;
    // A number's field is quoted in part whatever its bytes: those that are not UTF-8 as U+FFFD.
    std::string replaced;
    for (int i = 0; i < 13; ++i)
        replaced += "\uFFFD";
    EXPECT_EQ(roundTrip("f\n" + std::string(100, '\x80') + "\n", {{"f", 'F'}}),
              "in.csv:2: column 'f' holds '" + replaced + "\u2026', which is not a number");
}

// A column declared sorted may hold its values in any order of blocks, but a value never
// comes back after another: whether the values have come so far in the order of their
// bytes, rising or falling, or in none, and however many there were before.
TEST(CsvTest, ASortedColumnsValueMayNotComeBack)
{
    const auto comesBack = [](int line, const std::string &value) {
        return "in.csv:" + std::to_string(line) +
               ": the table is declared sorted on column 'v', but its value '" + value +
               "' comes back here after other values";
    };
    std::string rising, falling, mixed;
    for (int i = 0; i < 100000; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "k%06d\n", i);
        rising += key;
        std::snprintf(key, sizeof key, "k%06d\n", 99999 - i);
        falling += key;
        std::snprintf(key, sizeof key, "k%d\n", i); // k10 comes before k9
        mixed += key;
    }
    struct Case
    {
        std::string rows;
        std::string error; // "" when the table reads
    } cases[] = {
        {"a\na\nb\nb\nc\n", ""},
        {"b\na\nc\nd\n", ""}, // the order of bytes broken, no value back
        {"a\nb\nc\nb\n", comesBack(5, "b")},
        {"c\nb\na\nb\n", comesBack(5, "b")},
        {"b\na\nc\na\n", comesBack(5, "a")},
        {"a\n\nb\n\"\"\n", comesBack(5, "")}, // a missing value and an empty text are one
        {rising + falling, comesBack(100003, "k099998")}, // k099999 twice is one block
        {falling + rising, comesBack(100003, "k000001")},
        {mixed + "k5\n", comesBack(100002, "k5")},
        {rising + "zz\n" + rising, comesBack(100003, "k000000")},
        // a quoted value is one line, cut where a character begins, and marked as cut
        {"\"x\ny\"\nb\n\"x\ny\"\n", comesBack(5, "x\\ny")},
        {std::string(39, 'a') + "\xc3\xa9\nb\n" + std::string(39, 'a') + "\xc3\xa9\n",
         comesBack(4, std::string(39, 'a') + "\u2026")},
        {std::string(38, 'a') + "\xc3\xa9\nb\n" + std::string(38, 'a') + "\xc3\xa9\n",
         comesBack(4, std::string(38, 'a') + "\xc3\xa9")},
        // a U+FEFF that begins a value is a character of it
        {"\xef\xbb\xbfx\nb\n\xef\xbb\xbfx\n", comesBack(4, "\xef\xbb\xbfx")},
        {rising + "a\n", ""},
        {mixed + rising, ""},
        // a bad record after a good one fails at its own line, whatever its value
        {"a\nb\n\xff\n", "in.csv:4: column 'v' is not valid UTF-8"},
        {"a\nb\nb,c\n", "in.csv:4: more fields than the header's 1"},
        {mixed + "\"k5", "in.csv:100002: a quote opened here is never closed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows.substr(0, 40));
        const std::string table = "v\n" + c.rows;
        EXPECT_EQ(roundTrip(table, {}, QStringLiteral("v")), c.error.empty() ? table : c.error);
    }
}

// The hash's known answer, from its authors: the key 00 01 .. 0f and the 15 bytes 00 01 .. 0e.
// Its 128-bit form differs from another key, value or length in each of its halves, the
// lengths that end a word, and those that leave bytes over, among them.
TEST(FingerprintTest, IsTheKeyedHash)
{
    const FingerprintKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    unsigned char bytes[64];
    for (int i = 0; i < 64; ++i)
        bytes[i] = (unsigned char)i;
    EXPECT_EQ(sipHash64(key, bytes, 15), 0xa129ca6149be45e5ull);

    std::set<uint64_t> halves;
    const auto add = [&](FingerprintKey k, const unsigned char *p, std::size_t n) {
        const Fingerprint f = fingerprintOf(k, p, n);
        EXPECT_EQ(f, fingerprintOf(k, p, n));
        halves.insert(f.a);
        halves.insert(f.b);
    };
    const unsigned char zeros[64] = {};
    for (std::size_t n = 0; n <= 64; ++n) {
        add(key, bytes, n);
        add(key, zeros, n); // each length of the same bytes its own value
    }
    for (int bit = 0; bit < 128; ++bit) {
        FingerprintKey other = key;
        (bit < 64 ? other.a : other.b) ^= uint64_t(1) << (bit % 64);
        add(other, bytes, 15);
        unsigned char changed[24];
        std::memcpy(changed, bytes, sizeof changed);
        changed[bit / 8] ^= (unsigned char)(1 << bit % 8);
        add(key, changed, sizeof changed);
    }
    // The bytes' first byte is 0: of the runs of zeros, only those of 2 bytes or more are new.
    const std::size_t values = 65 + 63 + 128 + 128;
    EXPECT_EQ(halves.size(), 2 * values);
}

// Many fingerprints, listed first or not, added and then added again: the set tells the new
// from the known, through the growth of its tables, in no more than 16 bytes for each.
TEST(FingerprintSetTest, TellsTheNewFromTheKnown)
{
    constexpr int n = 200000;
    FingerprintKey key;
    ASSERT_TRUE(FingerprintKey::draw(&key));
    const auto fingerprint = [&](int i) {
        const std::string value = "v" + std::to_string(i);
        return fingerprintOf(key, value.data(), value.size());
    };
    for (int listed : {0, 1, 5000, n}) {
        SCOPED_TRACE(listed);
        FingerprintSet set;
        int wrong = 0;
        for (int i = 0; i < n; ++i) {
            if (i < listed)
                set.append(fingerprint(i));
            else
                wrong += !set.insert(fingerprint(i));
        }
        for (int i = 0; i < n; ++i)
            wrong += set.insert(fingerprint(i));
        for (int i = n; i < n + 1000; ++i)
            wrong += !set.insert(fingerprint(i));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(set.size(), std::size_t(n + 1000));
        EXPECT_LE(set.bytes(), 16 * set.size() + (1 << 20));
    }
}

// The rows as CSV, header included, as the sink writes them.
std::string written(const std::vector<OneRow *> &rows)
{
    QTemporaryFile out;
    out.open();
    CsvSink sink(out.handle(), nullptr);
    for (const OneRow *row : rows)
        sink.writeRow(*row);
    sink.finish();
    QFile back(out.fileName());
    back.open(QIODevice::ReadOnly);
    return back.readAll().toStdString();
}

// The writer's twin: each unit's UTF-8 on its own, a lone surrogate as U+FFFD, and quotes
// around the whole when a byte needs them.
std::string naiveTextField(const std::u16string &units)
{
    std::string utf8;
    const auto put = [&](char32_t cp) {
        if (cp < 0x80) {
            utf8 += char(cp);
        } else if (cp < 0x800) {
            utf8 += char(0xC0 | (cp >> 6));
            utf8 += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += char(0xE0 | (cp >> 12));
            utf8 += char(0x80 | ((cp >> 6) & 0x3F));
            utf8 += char(0x80 | (cp & 0x3F));
        } else {
            utf8 += char(0xF0 | (cp >> 18));
            utf8 += char(0x80 | ((cp >> 12) & 0x3F));
            utf8 += char(0x80 | ((cp >> 6) & 0x3F));
            utf8 += char(0x80 | (cp & 0x3F));
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            put(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    if (utf8.empty())
        return "\"\"";
    if (utf8.find_first_of(",\"\n\r") == std::string::npos)
        return utf8;
    std::string quoted = "\"";
    for (char c : utf8) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

TEST(CsvTest, EveryKindOfCellIsWrittenAsItsText)
{
    OneRow row;
    row.setColName(QVector<QString>{"missing", "missingCell", "empty", "text", "f", "k", "n48",
                                    "pair", "lone"});
    row.setMetaType(4, MetaInfo(MetaInfo::Double, -1));
    row.setMetaType(5, MetaInfo(MetaInfo::Key, -1));
    row.setMetaType(6, MetaInfo(MetaInfo::NumbersAsText, -1));
    RowBuffer cells;
    const auto text = [&](const char16_t *units) {
        return bytesFromQString(cells, QStringView(units));
    };
    const double f = 0.1;
    const qint32 k = -7;
    row.setCol(0, nullptr);
    row.setCol(1, const_cast<char *>(reinterpret_cast<const char *>(TextCell::missingCell)));
    row.setCol(2, const_cast<char *>(reinterpret_cast<const char *>(TextCell::emptyCell)));
    row.setCol(3, text(u"say \"hi\", then\nleave\r"));
    row.setCol(4, reinterpret_cast<char *>(const_cast<double *>(&f)));
    row.setCol(5, reinterpret_cast<char *>(const_cast<qint32 *>(&k)));
    row.setCol(6, bytesFromInt64(cells, 12));
    row.setCol(7, text(u"\u00e9\U0001F600\u20ac"));
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    row.setCol(8, text(lone));
    EXPECT_EQ(written({&row}), "missing,missingCell,empty,text,f,k,n48,pair,lone\n"
                               ",,\"\",\"say \"\"hi\"\", then\nleave\r\",0.1,-7,12,"
                               "\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC,"
                               "a\xEF\xBF\xBD"
                               "b\xEF\xBF\xBD\n");
}

// Whole numbers take a shorter way to their digits: the same as the shortest form, about
// where an exponent becomes shorter, for signs, halves, and values that are no numbers.
TEST(CsvTest, DoublesAreWrittenInTheirShortestForm)
{
    const double values[] = {0.0,     -0.0,    1.0,     -1.0,     7.5,       0.1, 9999.0,
                             10000.0, 99999.0, 99999.5, 100000.0, 1.2e5,     1e6, 2147483648.0,
                             1e20,    -1e5,    1e-7,    INFINITY, -INFINITY, NAN};
    std::string expected = "f\n";
    std::vector<std::unique_ptr<OneRow>> rows;
    std::vector<OneRow *> pointers;
    for (const double &value : values) {
        auto r = std::make_unique<OneRow>();
        r->setColName(QVector<QString>{"f"});
        r->setMetaType(0, MetaInfo(MetaInfo::Double, -1));
        r->setCol(0, reinterpret_cast<char *>(const_cast<double *>(&value)));
        char digits[32];
        expected.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        expected += "\n";
        pointers.push_back(r.get());
        rows.push_back(std::move(r));
    }
    EXPECT_EQ(written(pointers), expected);
}

// Random texts, some long enough to take the writer's other path, across many buffer fills;
// compared record by record, to show the first that differs.
TEST(CsvTest, TextFieldsMatchTheirTwinAtEveryLength)
{
    std::mt19937 random(7);
    // U+0100 and U+4E00 have a low byte that ASCII could have: only their high byte tells.
    const char16_t alphabet[] = {u'a',  u'0',   u' ',   u',',   u'"',   u'\n',  u'\r', 0xE9,
                                 0x100, 0x4E00, 0x20AC, 0xD83D, 0xDE00, 0xD800, 0xDC00};
    const auto randomText = [&](std::size_t length) {
        std::u16string units(length, u'x');
        for (char16_t &u : units) // mostly letters, as in real text
            if (random() % 4 == 0)
                u = alphabet[random() % std::size(alphabet)];
        return units;
    };
    // Around the longest text that is encoded in the megabyte buffer itself: three bytes a
    // unit at most, and a quote doubled within quotes. The longest of all is a quote among
    // three-byte letters.
    constexpr std::size_t longest = ((1 << 20) - 1) / 3;
    std::vector<std::u16string> texts;
    for (std::size_t length : {longest - 1, longest, longest + 1}) {
        texts.push_back(randomText(length));
        texts.push_back(std::u16string(length, char16_t(0x20AC)));
        texts.back()[length / 2] = u'"';
    }
    for (std::size_t length : {0, 1, 3, 4, 5, 7, 8, 9})
        texts.push_back(randomText(length));
    texts.push_back(u"a\u0100\u4E00\u0100\u0200b"); // four such letters after an ASCII one
    for (int i = 0; i < 3000; ++i)
        texts.push_back(randomText(random() % 700));

    std::vector<std::unique_ptr<OneRow>> rows;
    std::vector<OneRow *> pointers;
    RowBuffer cells;
    for (const std::u16string &units : texts) {
        auto row = std::make_unique<OneRow>();
        row->setColName(QVector<QString>{"t"});
        row->setCol(0, bytesFromQString(cells, QStringView(units.data(), qsizetype(units.size()))));
        pointers.push_back(row.get());
        rows.push_back(std::move(row));
    }
    const std::string out = written(pointers);
    ASSERT_EQ(out.substr(0, 2), "t\n");
    std::size_t at = 2;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        const std::string expected = naiveTextField(texts[r]) + "\n";
        if (out.compare(at, expected.size(), expected) != 0) {
            std::size_t same = 0;
            while (same < expected.size() && at + same < out.size() &&
                   out[at + same] == expected[same])
                ++same;
            FAIL() << "record " << r << ", of " << texts[r].size() << " units, differs from byte "
                   << same << ": " << testing::PrintToString(out.substr(at + same, 16))
                   << " where its twin has " << testing::PrintToString(expected.substr(same, 16));
        }
        at += expected.size();
    }
    EXPECT_EQ(at, out.size());
}

// Texts mostly of two-byte letters, as Greek or Russian are, read and written back unchanged:
// the reader's decoding against the writer's twin, at every position of a run.
TEST(CsvTest, TwoByteLettersReadBackAtEveryPosition)
{
    std::mt19937 random(11);
    const char16_t others[] = {u'a', u' ', u',', 0x20AC, 0xD83D};
    std::string table = "t\n";
    for (int i = 0; i < 2000; ++i) {
        std::u16string units;
        for (std::size_t length = random() % 40; units.size() < length;) {
            if (random() % 5 != 0) {
                units += char16_t(0x80 + random() % 0x780); // U+0080 to U+07FF
            } else {
                const char16_t u = others[random() % std::size(others)];
                units += u;
                if (u == 0xD83D)
                    units += char16_t(0xDE00);
            }
        }
        table += naiveTextField(units) + "\n";
    }
    EXPECT_EQ(roundTrip(table), table);
}

} // namespace
