// The real program, run as a user would: its commands, usage errors and bad input.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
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
    // The settings window's application warns without a private runtime folder; under the
    // leak checker, the list of the system libraries' leaks it was told to ignore would follow
    // the program's own messages.
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    environment.insert("LSAN_OPTIONS", environment.value("LSAN_OPTIONS") + ":print_suppressions=0");
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(HostProgramTest, ListsTheInterfaceVersion)
{
    Result r = run({"list"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Interface version 4.03\n")) << r.out.toStdString();
}

TEST(HostProgramTest, HelpShowsAnExample)
{
    for (const char *option : {"--help", "--help-all"}) {
        Result r = run({option});
        EXPECT_EQ(r.code, 0) << option << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Example:")) << option;
    }
}

TEST(HostProgramTest, WrongUsageExitsWithTwoAndSaysWhatIsWrong)
{
    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "'frobnicate' is not a command"},
        {{"list", "extra"}, "'list' takes no arguments"},
        {{"run"}, "'run' takes ACTION [INPUT]"},
        {{"run", "<A/>", "in.csv", "extra"}, "'run' takes ACTION [INPUT]"},
        {{"edit"}, "'edit' takes FILE [INPUT]"},
        {{"script"}, "'script' takes FILE"},
        {{"list", "-o", "x.csv"}, "those options go with 'run'"},
        {{"run", "<A/>", "--type", "x=Q"}, "--type takes COLUMN=F or COLUMN=K"},
        {{"run", "<A/>", "--sorted-by", "x:F"}, "TYPE one of A, Z, 0, 9, I and D, not 'x:F'"},
        {{"run", "<A/>", "--sorted-by", "x:AZ"}, "not 'x:AZ'"},
        {{"--no-such-option"}, "no-such-option"},
    };
    for (const auto &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("pelquora-host: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

// Without a display Qt cannot start the settings window: a plain failure, not an abort.
TEST(HostProgramTest, EditWithoutADisplayFails)
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(PELQUORA_HOST), {"edit", "<PhoneticEncoding/>"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("pelquora-host: 'edit' needs a display"));
}

// The command is the first argument that no option takes as its value, whatever that value is.
// Without a display, only the settings window cannot start.
TEST(HostProgramTest, OptionsWithValuesMayComeBeforeTheCommand)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("in.csv");
    writeFile(input, "name\nSmith\n");
    const struct
    {
        QStringList args;
        int code;
        QString message; // empty: none
    } cases[] = {
        {{"-o", "edit", "run", "<PhoneticEncoding><c>name</c></PhoneticEncoding>", input}, 0, {}},
        {{"--user-mode", "1", "edit", "<PhoneticEncoding/>"}, 1, "'edit' needs a display"},
        {{"--user-mode", "edit", "list"}, 2, "--user-mode goes with 'edit'"},
        {{"--pin1", "edit", "script", input}, 2, "those options go with 'run'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        p.setProcessEnvironment(environment);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(PELQUORA_HOST), c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (c.message.isEmpty())
            EXPECT_EQ(err.toStdString(), "");
        else
            EXPECT_TRUE(err.contains("pelquora-host: " + c.message)) << err.toStdString();
    }
    QFile output(dir.filePath("edit"));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.readAll().toStdString(), "name,name_metaphone3\nSmith,SM0\n");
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
    // Past the limit on a settings file or a script, by one byte.
    const QString large = dir.filePath("large");
    QFile largeFile(large);
    ASSERT_TRUE(largeFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(largeFile.resize((qint64(64) << 20) + 1));
    largeFile.close();
    const QString tooLarge = ": larger than the limit of 64 MiB";
    struct Case
    {
        QStringList args;
        QString message; // what the one line says after "pelquora-host: "
    } cases[] = {
        {{"run", "<NoSuchAction/>"}, "the action: unknown action 'NoSuchAction'"},
        {{"edit", "<NoSuchAction/>"}, "the action: unknown action 'NoSuchAction'"},
        {{"run", "<Broken"}, "the action: line 1"},
        {{"edit", "<Broken x='1'"}, "the action: line 1"},
        {{"run", missing}, missing + ": "},
        {{"edit", missing}, missing + ": "},
        {{"script", missing}, missing + ": "},
        {{"run", deep}, deep + ": line 2, column"},
        {{"run", large}, large + tooLarge},
        {{"edit", large}, large + tooLarge},
        {{"script", large}, large + tooLarge},
        {{"run", "/dev/zero"}, "/dev/zero" + tooLarge},
        {{"script", "/dev/zero"}, "/dev/zero" + tooLarge},
    };
    for (const Case &c : cases) {
        Result r = run(c.args, "a\n1\n");
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("pelquora-host: " + c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

// A script and a settings file may hold up to the limit.
TEST(HostProgramTest, AScriptOfTheLimitsSizeRuns)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("s.js");
    const QByteArray statement = "print('ran');\n";
    writeFile(file, QByteArray((qint64(64) << 20) - statement.size(), ' ') + statement);
    Result r = run({"script", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "ran\n");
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
    writeFile(file, "print('one', 1 + 1);\n\nundefinedFunction();\n");
    Result r = run({"script", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one 2\n");
    EXPECT_TRUE(r.err.contains(file + ":3: ReferenceError")) << r.err.toStdString();
}

// A script that does not parse runs not at all, and its error says what is wrong: the syntax
// checker's words where it has some, else the engine's.
TEST(HostProgramTest, ScriptSyntaxErrorsSayWhatIsWrong)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("se.js");
    const struct
    {
        QByteArray program;
        QString message; // after "FILE:"
    } cases[] = {
        {"var x = ;\n", "1: SyntaxError: Parse error"},
        {"}\n", "1: SyntaxError: Parse error"},
        {"if (\n", "1: SyntaxError: Parse error"},
        {"1 +\n", "1: SyntaxError: Parse error"},
        {"print('ran');\nvar y = ;\n", "2: SyntaxError: Parse error"},
        {"print('ran');\nvar = 1;\n", "2: Expected `identifier'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        writeFile(file, c.program);
        Result r = run({"script", file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out.toStdString(), "");
        EXPECT_EQ(r.err.toStdString(),
                  QStringLiteral("pelquora-host: %1:%2\n").arg(file, c.message).toStdString());
    }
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

// BagOfWord knows its columns only at the end of its input: it runs in full, and the host
// writes the header alone.
TEST(HostProgramTest, ColumnsOnlyWritesTheHeaderAloneForAWholeTableAction)
{
    const QString action = QStringLiteral("<BagOfWord mode='0' minCount='1'/>");
    const QByteArray table = "id,text\n1,red apple\n2,green apple\n";
    Result full = run({"run", action}, table);
    ASSERT_EQ(full.code, 0) << full.err.toStdString();
    const QString header = full.out.left(full.out.indexOf('\n') + 1);
    EXPECT_TRUE(header.contains("apple")) << header.toStdString();

    Result columns = run({"run", action, "--columns-only"}, table);
    EXPECT_EQ(columns.code, 0) << columns.err.toStdString();
    EXPECT_EQ(columns.out.toStdString(), header.toStdString());
}

} // namespace

namespace {

// A column declared sorted must hold the rows of each value together; the order of the groups
// is not checked. Numbers compare by value.
TEST(HostProgramTest, ASortedColumnMustKeepEachValueTogether)
{
    const QString action = QStringLiteral("<CorrectSpelling partitionVar='p'/>");
    const struct
    {
        QByteArray rows;
        QStringList options;
        int badLine; // 0: the run succeeds
        QString value;
    } cases[] = {
        {"FR,PARIS,5\nDE,BERLIN,7\nDE,BERLN,1\n", {"--sorted-by", "p"}, 0, {}},
        {"FR,PARIS,5\nDE,BERLIN,7\nDE,BERLN,1\n", {"--sorted-by", "p:Z"}, 0, {}},
        {"2,PARIS,5\n1,BERLIN,7\n1.0,BERLN,1\n", {"--sorted-by", "p:9", "--type", "p=F"}, 0, {}},
        {"FR,PARIS,5\nDE,BERLIN,7\nFR,PARIIS,1\n", {"--sorted-by", "p"}, 4, "FR"},
        {"1,PARIS,5\n2,BERLIN,7\n1.0,PARIIS,1\n",
         {"--sorted-by", "p:0", "--type", "p=F"},
         4,
         "1.0"},
        {"FR,PARIS,5\n,LONDON,2\nDE,BERLIN,7\n,LONDN,1\n", {"--sorted-by", "p:I"}, 5, ""},
    };
    QTemporaryDir dir;
    const QString input = dir.filePath("in.csv");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("p,Text,count\n" + c.rows);
        f.close();
        Result r = run(QStringList{"run", action, input, "--type", "count=K"} + c.options);
        if (c.badLine == 0) {
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith("VariableName,")) << r.out.toStdString();
            continue;
        }
        // The blocks before the fault have been regrouped and have said so.
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.endsWith(
            QStringLiteral("\npelquora-host: %1:%2: the table is declared sorted on column "
                           "'p', but its value '%3' comes back here after other values\n")
                .arg(input)
                .arg(c.badLine)
                .arg(c.value)))
            << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "");
    }
}

} // namespace

namespace {

// The program with its standard error on a terminal: a pseudo-terminal whose other side the
// test reads, raw so that the bytes come as written.
class OnATerminal : public QProcess
{
public:
    int master = -1, slave = -1;

    OnATerminal()
    {
        struct termios raw;
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    }
    ~OnATerminal() override { ::close(master); }

    // The run's standard error.
    QByteArray run(const QStringList &args, const QByteArray &input)
    {
        start(QStringLiteral(PELQUORA_HOST), args);
        waitForStarted();
        ::close(slave);
        write(input);
        waitForBytesWritten();
        closeWriteChannel();
        QByteArray log;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                log.append(buffer, int(n));
            else if (n == 0 || errno != EINTR)
                break; // the last writer has gone
        }
        waitForFinished(60000);
        return log;
    }

protected:
    void setupChildProcess() override { dup2(slave, STDERR_FILENO); }
};

// On a terminal, one-line information replaces the line in use and a repeated warning is shown
// once, with its count at the end; into a pipe every message is written as it comes.
TEST(HostProgramTest, OnATerminalMessagesShareOneLineAndRepeatedWarningsAreCounted)
{
    const QByteArray xx =
        "Cannot initialize stemmer 'XX' with 'UTF_8' encoding.Continuing without stemmer.\n";
    const QByteArray yy = QByteArray(xx).replace("XX", "YY");
    const QByteArray kept = "keeping 4 out of 4 columns (minUsrParam=1)\n";
    const QByteArray pass = "CorrectSpelling: Pass 1:\n"
                            "    Original number of different modalities:2\n"
                            "    Number of different modalities after aggregation:1 (50 %)\n"
                            "    Number of re-groupments on last pass:1\n";
    const struct
    {
        const char *what;
        QStringList args;
        QByteArray input, onATerminal, intoAPipe;
    } cases[] = {
        {"BagOfWord's warning on each row, in both passes",
         {"run", "<BagOfWord mode='2' language='lang' minCount='1'/>"},
         "id,lang,text\n1,xx,red apple\n2,xx,green apple\n3,yy,red pear\n",
         xx + yy + kept + "(this warning came 4 times) " + xx + "(this warning came 2 times) " + yy,
         xx + xx + yy + kept + xx + xx + yy},
        {"CorrectSpelling's progress",
         {"run", "<CorrectSpelling/>", "--type", "count=K"},
         "Text,count\nPARIS,500\nPARRIS,3\n",
         "\r\033[KCorrectSpelling: Starting computation of correction table"
         "\r\033[KPass 1/1: 200.00 %\r\033[K" +
             pass + "\n",
         "CorrectSpelling: Starting computation of correction table\n\nPass 1/1: 200.00 %\n" +
             pass + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OnATerminal terminal;
        EXPECT_EQ(terminal.run(c.args, c.input).toStdString(), c.onATerminal.toStdString());
        EXPECT_EQ(terminal.exitCode(), 0);
        EXPECT_EQ(run(c.args, c.input).err.toStdString(), c.intoAPipe.toStdString());
    }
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
