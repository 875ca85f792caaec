// The real program, run as a user would: its commands, usage errors and bad input.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifndef PELQUORA_HOST
#error "PELQUORA_HOST names the program under test"
#endif

namespace {

struct Result
{
    int code;
    QString out;
    QString err;
};

Result run(const QStringList &args, const QByteArray &input = {},
           const QString &program = QStringLiteral(PELQUORA_HOST))
{
    QProcess p;
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(HostProgramTest, ListsTheInterfaceVersion)
{
    Result r = run({"list"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Interface version 4.03\n")) << r.out.toStdString();
}

TEST(HostProgramTest, HelpShowsAnExample)
{
    Result r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("Example:"));
}

TEST(HostProgramTest, WrongUsageExitsWithTwo)
{
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"list", "extra"},
        {"run"},
        {"list", "-o", "x.csv"},
        {"run", "<A/>", "--type", "x=Q"},
        {"run", "<A/>", "--sorted-by", "x:Z"},
        {"script"},
        {"--no-such-option"},
    };
    for (const QStringList &args : cases)
        EXPECT_EQ(run(args).code, 2) << args.join(' ').toStdString();
}

TEST(HostProgramTest, BadActionsFailWithOneClearMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.xml");
    const QString deep = dir.filePath("deep.xml");
    QFile deepFile(deep);
    ASSERT_TRUE(deepFile.open(QIODevice::WriteOnly));
    deepFile.write("<PhoneticEncoding>\n" + QByteArray("<c>").repeated(50000) +
                   QByteArray("</c>").repeated(50000) + "\n</PhoneticEncoding>\n");
    deepFile.close();
    struct Case
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{"run", "<NoSuchAction/>"}, "unknown action 'NoSuchAction'"},
        {{"run", "<Broken"}, "the action: line 1"},
        {{"run", missing}, missing + ": "},
        {{"script", missing}, missing + ": "},
        {{"run", deep}, deep + ": line 2, column"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args, "a\n1\n");
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

TEST(HostProgramTest, AMissingPlugInIsAnError)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("pelquora-host");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELQUORA_HOST), copy));
    Result r = run({"list"}, {}, copy);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("cannot find the plug-in")) << r.err.toStdString();
}

TEST(HostProgramTest, ScriptErrorsShowTheirLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("s.js");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("print('one', 1 + 1);\n\nundefinedFunction();\n");
    f.close();
    Result r = run({"script", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one 2\n");
    EXPECT_TRUE(r.err.contains(file + ":3: ReferenceError")) << r.err.toStdString();
}

} // namespace

namespace {

TEST(HostProgramTest, ATableWithoutRowsKeepsItsHeader)
{
    Result r =
        run({"run", "<CorrectSpelling/>", "--type", "count=K"}, "Text,count\nPARIS,5\nLONDON,7\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "VariableName,Before,After,Count,Similarity\n");
}

} // namespace

namespace {

// What a reader of fd has been sent, once the writer is done.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, int(n));
    return bytes;
}

// An output that exists but is not a regular file cannot be replaced: the table goes into it,
// and it stays what it was.
TEST(HostProgramTest, WritesIntoAnOutputThatIsNotARegularFile)
{
    const QByteArray table = "id,name\n1,Smith\n";
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int fifoReader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifoReader, 0);
    // A terminal, raw so that it passes the bytes as they are; its far end stays open.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const QString device = QString::fromLocal8Bit(ptsname(terminal));
    const int farEnd = ::open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(farEnd, 0);
    struct termios raw;
    ASSERT_EQ(tcgetattr(farEnd, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(farEnd, TCSANOW, &raw), 0);

    struct Case
    {
        const char *what;
        QString path;
        int reader; // -1: the program's standard output
        mode_t type;
    } cases[] = {
        {"a FIFO", fifo, fifoReader, S_IFIFO},
        {"a terminal", device, terminal, S_IFCHR},
        {"standard output by name", "/dev/stdout", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({"run", "<PhoneticEncoding/>", "-o", c.path}, table);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ((c.reader >= 0 ? readAll(c.reader) : r.out.toUtf8()).toStdString(),
                  table.toStdString());
        struct stat st;
        if (c.type) {
            EXPECT_TRUE(::stat(QFile::encodeName(c.path).constData(), &st) == 0 &&
                        (st.st_mode & S_IFMT) == c.type);
        }
    }
    ::close(farEnd);
    ::close(terminal);
    ::close(fifoReader);
}

} // namespace
