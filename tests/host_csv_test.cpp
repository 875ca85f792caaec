// The host's CSV reading and writing: what is read writes back in the canonical form, and
// each kind of bad input is an error with its file and line.

#include "CsvTable.h"
#include "failing_allocation.h"

#include <QTemporaryFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads CSV from fd with the given column types and writes it back; on an input error the
// result is the error text.
std::string roundTripFrom(int fd, qint64 size, const QHash<QString, char> &types)
{
    QTemporaryFile out;
    out.open();
    GlobalParameters context;
    context.runState = GlobalParameters::Running;
    CsvSource source(fd, QStringLiteral("in.csv"), &context, size);
    if (!source.open(types, QString(), 'A'))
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
std::string roundTrip(const std::string &text, const QHash<QString, char> &types = {})
{
    QTemporaryFile in;
    in.open();
    in.write(text.data(), qint64(text.size()));
    in.flush();
    int inFd = ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY);
    const std::string result = roundTripFrom(inFd, qint64(text.size()), types);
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

// Reads a table whose one record is a field of n bytes, fed through a socket as it is read so
// that the input is never whole in memory; the error, or "" when the table reads.
std::string readLongField(std::size_t n)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return "no socket";
    std::thread writer([&] {
        const std::string chunk(1 << 20, 'x');
        bool ok = ::send(ends[1], "a\n", 2, MSG_NOSIGNAL) == 2;
        for (std::size_t left = n; ok && left > 0;) {
            const ssize_t sent =
                ::send(ends[1], chunk.data(), std::min(left, chunk.size()), MSG_NOSIGNAL);
            ok = sent > 0;
            left -= ok ? std::size_t(sent) : 0;
        }
        if (ok)
            ::send(ends[1], "\n", 1, MSG_NOSIGNAL);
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
        {"a\nlone\rcr\n", "a\n\"lone\rcr\"\n"},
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

TEST(CsvTest, TypedColumnsHoldNumbers)
{
    EXPECT_EQ(roundTrip("f,k,t\n0.1,-7,x\n,,\n1e300,2147483647,\n", {{"f", 'F'}, {"k", 'K'}}),
              "f,k,t\n0.1,-7,x\n,,\n1e+300,2147483647,\n");
    EXPECT_EQ(roundTrip("f\n0.30000000000000004\n", {{"f", 'F'}}), "f\n0.30000000000000004\n");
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
        QHash<QString, char> types;
        if (type != 'T')
            types.insert(QStringLiteral("a"), type);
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
        QHash<QString, char> types;
    } cases[] = {
        {"a\n1\n\"open\n\n", "in.csv:3: a quote opened here is never closed", {}},
        {"a,b\n1,2\n3\n", "in.csv:3: 1 fields, but the header has 2", {}},
        {"a\nab\"c\n", "in.csv:2: a quote inside an unquoted field", {}},
        {"a\n\"ab\"c\n", "in.csv:2: text after a closing quote", {}},
        {"a\n\xC3\x28\n", "in.csv:2: column 'a' is not valid UTF-8", {}},
        {"a\n\xED\xA0\x80\n", "in.csv:2: column 'a' is not valid UTF-8", {}}, // a surrogate
        {"a\n\xC0\xAF\n", "in.csv:2: column 'a' is not valid UTF-8", {}},     // overlong
        {"k\n12x\n",
         "in.csv:2: column 'k' holds '12x', which is not a 32-bit integer",
         {{"k", 'K'}}},
        {"k\n2147483648\n",
         "in.csv:2: column 'k' holds '2147483648', which is not a 32-bit integer",
         {{"k", 'K'}}},
        {"f\n1,5\n", "in.csv:2: 2 fields, but the header has 1", {{"f", 'F'}}},
        {"f\nabc\n", "in.csv:2: column 'f' holds 'abc', which is not a number", {{"f", 'F'}}},
        {"", "in.csv: no header line", {}},
        {"a\n", "in.csv: no column 'z' to type", {{"z", 'F'}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundTrip(c.in, c.types), c.error) << c.in;
}

} // namespace
