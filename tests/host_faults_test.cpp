// The real program under faults: a full disk, memory that cannot be had, Ctrl-C and the other
// signals that stop a program, a reader that goes away, and bad input. Each run ends promptly
// with a message and a non-zero exit, leaves an old output file as it was and leaves no
// temporary file behind.

#include "host_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PELQUORA_HOST
#error "PELQUORA_HOST names the program under test"
#endif

namespace {

// A signal must end a run within this; so must a failed write once it has happened.
constexpr int kPromptMs = 2000;
// Long enough for any run here to end on its own, even on a loaded machine.
constexpr int kRunMs = 60000;

const QByteArray kOldOutput = "old,output\n1,2\n";

// The program, with optionally a limit on the size of the files it writes (a disk that fills
// up) or on its address space, or its standard output on a pipe whose reader has already gone.
class HostProcess : public QProcess
{
public:
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY;
    int stdoutFd = -1;
    bool stdoutClosed = false;
    bool stdinNonBlocking = false;

    // Qt's debug lines are left out, so that the log holds the program's own messages.
    HostProcess()
    {
        QProcessEnvironment environment = hostEnvironment();
        environment.insert("QT_LOGGING_RULES", "*.debug=false");
        setProcessEnvironment(environment);
    }

    void start(const QStringList &args) { QProcess::start(QStringLiteral(PELQUORA_HOST), args); }

protected:
    void setupChildProcess() override
    {
        if (fileSizeLimit != RLIM_INFINITY) {
            const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            // As a shell leaves it: the program itself must make a write past the limit fail.
            std::signal(SIGXFSZ, SIG_DFL);
        }
        if (addressSpaceLimit != RLIM_INFINITY) {
            const struct rlimit limit = {addressSpaceLimit, addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (stdoutFd >= 0)
            dup2(stdoutFd, STDOUT_FILENO);
        if (stdoutClosed)
            ::close(STDOUT_FILENO);
        if (stdinNonBlocking)
            fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
};

// Rows of words from a small vocabulary, so that BagOfWord keeps many of them as columns.
QByteArray wordTable(int rows)
{
    std::mt19937 random(7);
    QByteArray table = "id,text\n";
    for (int r = 0; r < rows; ++r) {
        table += QByteArray::number(r) + ",\"";
        for (int w = 0; w < 16; ++w) {
            const unsigned word = random() % 400;
            table += "w" + QByteArray::number(word, 36) + (w % 5 == 4 ? ". " : " ");
        }
        table += "\"\n";
    }
    return table;
}

// Distinct random names, each seen a few times: most are light, and their regrouping compares
// each with all the others.
QByteArray spellingTable(int rows)
{
    std::mt19937 random(11);
    QByteArray table = "Text,count\n";
    for (int r = 0; r < rows; ++r) {
        const int length = 6 + int(random() % 9);
        for (int i = 0; i < length; ++i)
            table += char('A' + random() % 26);
        table += "," + QByteArray::number(1 + int(random() % 50)) + "\n";
    }
    return table;
}

const QString kBagOfWord = QStringLiteral("<BagOfWord mode='0' minCount='2'/>");
const QString kPassThrough = QStringLiteral("<PhoneticEncoding/>");
const QString kTransliterate = QStringLiteral("<Transliterate><c>text</c></Transliterate>");

// A folder for one run: the input, an old output file, and a work folder of its own.
struct Scene
{
    QTemporaryDir dir;
    QString input, output, workDir, outputDir;

    explicit Scene(const QByteArray &table)
    {
        input = dir.filePath("in.csv");
        outputDir = dir.filePath("out");
        output = outputDir + "/result.csv";
        workDir = dir.filePath("work");
        QDir(dir.path()).mkpath("out");
        QDir(dir.path()).mkpath("work");
        writeFile(input, table);
        writeFile(output, kOldOutput);
    }

    std::string workFiles() const { return filesIn(workDir); }
    std::string outputFiles() const { return filesIn(outputDir); }
    static std::string filesIn(const QString &path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
    QByteArray outputContent() const
    {
        QFile f(output);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The old output is as it was, with nothing beside it, and the work folder is empty.
    void expectNothingLeft() const
    {
        EXPECT_EQ(outputContent(), kOldOutput);
        EXPECT_EQ(outputFiles(), "result.csv");
        EXPECT_EQ(workFiles(), "");
    }
};

std::string logOf(QProcess &p)
{
    return p.readAllStandardError().toStdString();
}

// Sends the signal and waits for the end, which must come promptly and be an interruption that
// exits with 128 plus the signal's number. Returns what the program logged that had not been
// read yet.
std::string interruptAndExpectPromptEnd(HostProcess &p, int signal)
{
    ::kill(pid_t(p.processId()), signal);
    QElapsedTimer clock;
    clock.start();
    const bool ended = p.waitForFinished(kPromptMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    EXPECT_TRUE(ended) << "still running " << clock.elapsed() << " ms after the signal";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + signal);
    const QByteArray log = p.readAllStandardError();
    EXPECT_TRUE(log.endsWith("pelquora-host: interrupted\n")) << log.toStdString();
    return log.toStdString();
}

// --- A disk that fills up ---------------------------------------------------------------------

// Each write that goes past the limit fails; the message names the file and the cause.
TEST(HostFaultsTest, AFullDiskFailsTheRunAndLeavesNothing)
{
    constexpr rlim_t kLimit = 256 * 1024;
    enum Target
    {
        OutputFile,
        StandardOutput,
    };
    struct Case
    {
        const char *what;
        QString action;
        Target target;
        int rows;
        rlim_t limit;
        QString message; // OUT: the output file, WORK: the work folder
    } cases[] = {
        {"output file", kPassThrough, OutputFile, 20000, kLimit,
         "cannot write OUT: File too large"},
        {"output file, at the last write", kPassThrough, OutputFile, 5000, kLimit,
         "cannot write OUT: File too large"},
        {"output file, a converting action", kTransliterate, OutputFile, 20000, kLimit,
         "cannot write OUT: File too large"},
        {"standard output", kPassThrough, StandardOutput, 20000, kLimit,
         "cannot write the output: File too large"},
        {"BagOfWord's temporary file", kBagOfWord, OutputFile, 20000, kLimit,
         "Cannot write 'WORK/BagOfWord_Tmp_"},
        {"BagOfWord's temporary file, at its close", kBagOfWord, OutputFile, 900, 100 * 1024,
         "Cannot write BagOfWord temp file 'WORK/BagOfWord_Tmp_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(wordTable(c.rows));
        HostProcess p;
        p.fileSizeLimit = c.limit;
        QStringList args = {"run", c.action, scene.input, "--work-dir", scene.workDir};
        if (c.target == OutputFile)
            args << "-o" << scene.output;
        else
            p.setStandardOutputFile(scene.dir.filePath("stdout.csv"));
        p.start(args);
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        QString message = c.message;
        message.replace("OUT", scene.output).replace("WORK", scene.workDir);
        EXPECT_TRUE(err.contains(message)) << err.toStdString();
        EXPECT_TRUE(err.contains("File too large")) << err.toStdString();
        scene.expectNothingLeft();
    }
}

// --- Memory that cannot be had ----------------------------------------------------------------

// Rows of words that are all distinct.
QByteArray distinctWordTable(int rows)
{
    QByteArray table = "id,text\n";
    for (int r = 0; r < rows; ++r) {
        table += QByteArray::number(r) + ",\"";
        for (int w = 0; w < 16; ++w)
            table += "w" + QByteArray::number(r * 16 + w, 36) + ' ';
        table += "\"\n";
    }
    return table;
}

// Each action's own memory grows past the limit: BagOfWord's words, CorrectSpelling's
// spellings, and the texts that PhoneticEncoding and DetectLang make of one long cell; or the
// host's, reading a longer cell. The run fails with one message, as any other failure does.
TEST(HostFaultsTest, MemoryThatCannotBeHadFailsTheRunAndLeavesNothing)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    constexpr rlim_t kLimit = 256 << 20;
    QByteArray spellings = "Text,count\n";
    for (int r = 0; r < 1000000; ++r)
        spellings += "S" + QByteArray::number(r) + "X,1\n";
    const QByteArray longCell =
        "id,text,content-language,tld-hint,langTag\n1,\"" + QByteArray(25 << 20, 'a') + "\",,,\n";
    const struct
    {
        QString action;
        QByteArray table;
        std::string message;
    } cases[] = {
        {kBagOfWord, distinctWordTable(100000), "Not enough memory to run BagOfWord."},
        {"<CorrectSpelling/>", spellings, "Not enough memory to run CorrectSpelling."},
        {"<PhoneticEncoding><c>text</c></PhoneticEncoding>", longCell,
         "Not enough memory to run PhoneticEncoding."},
        {"<DetectLang col='text'/>", longCell, "Not enough memory to run DetectLang."},
        {kPassThrough, "id,text\n1,\"" + QByteArray(130 << 20, 'a') + "\"\n",
         "pelquora-host: out of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        Scene scene(c.table);
        HostProcess p;
        p.addressSpaceLimit = kLimit;
        p.start({"run", c.action, scene.input, "-o", scene.output, "--work-dir", scene.workDir});
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(logOf(p), c.message + "\n");
        scene.expectNothingLeft();
    }
}

// The script engine reserves 2 GiB of address space as it starts: below what it needs, the
// script command fails with a message instead of a crash.
TEST(HostFaultsTest, AScriptWithoutTheEnginesAddressSpaceFails)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    QTemporaryDir dir;
    const QString script = writeFile(dir.filePath("hello.js"), "print('hello');\n");
    const struct
    {
        rlim_t limit;
        int code;
        std::string out, err;
    } cases[] = {
        {rlim_t(1) << 30, 1, "",
         "pelquora-host: the script engine needs about 2.1 GiB of address space, more than the "
         "limit on it leaves\n"},
        {rlim_t(2) << 30, 1, "",
         "pelquora-host: the script engine needs about 2.1 GiB of address space, more than the "
         "limit on it leaves\n"},
        {rlim_t(3) << 30, 0, "hello\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        HostProcess p;
        p.addressSpaceLimit = c.limit;
        p.start({"script", script});
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code);
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.out);
        EXPECT_EQ(logOf(p), c.err);
    }
}

// Memory that runs out while a script runs, in print or in the engine, fails the script with one
// message, after the lines that it printed before.
TEST(HostFaultsTest, AScriptWhoseMemoryRunsOutFailsAfterItsLines)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    QTemporaryDir dir;
    const QString file = dir.filePath("oom.js");
    const auto doubled = [](int times) {
        return "var s = 'a';\nfor (var i = 0; i < " + QByteArray::number(times) +
               "; ++i) s = s + s;\nprint('made');\n";
    };
    const struct
    {
        QByteArray program;
        std::string message; // after "FILE:"
    } cases[] = {
        {doubled(27) + "print(s, s, s, s);\n", "4: Error: not enough memory"},
        {doubled(26) + "throw s + s + s;\n", "4: out of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        writeFile(file, c.program);
        HostProcess p;
        p.addressSpaceLimit = rlim_t(3) << 30;
        p.start({"script", file});
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "made\n");
        EXPECT_EQ(logOf(p), "pelquora-host: " + file.toStdString() + ":" + c.message + "\n");
    }
}

// The host's eval and Function copy the code that they are given: a copy of a quarter of a
// gigabyte that memory cannot hold fails the call as the script's error, which it may catch.
TEST(HostFaultsTest, EvalAndFunctionFailAsTheScriptsErrorWithoutMemoryForTheirCode)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    QTemporaryDir dir;
    const QString script =
        writeFile(dir.filePath("copies.js"), "var s = '1;'; while (s.length < (1 << 27)) s += s;\n"
                                             "try { eval(s); } catch (e) { print(e); }\n"
                                             "try { Function(s); } catch (e) { print(e); }\n");
    HostProcess p;
    p.addressSpaceLimit = rlim_t(2500) << 20;
    p.start({"script", script});
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << logOf(p);
    EXPECT_EQ(p.readAllStandardOutput(), "Error: not enough memory\nError: not enough memory\n");
}

// Ends as a run that memory fails must end: with exit 0, or with one message and exit 1 and
// the old output as it was; never in an abort. Under the lowest limits the system's loader
// cannot map the program's libraries, and the program never starts.
void expectSuccessOrOneMessage(HostProcess &p, const Scene &scene)
{
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    const std::string err = logOf(p);
    if (p.exitCode() == 127 &&
        err.find("error while loading shared libraries") != std::string::npos)
        return;
    if (p.exitCode() == 0)
        return;
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_EQ(err.rfind("pelquora-host: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    scene.expectNothingLeft();
}

// Each command, started under a limit that leaves it too little memory to load the plug-in or
// to make its application.
TEST(HostFaultsTest, EachCommandStartedWithTooLittleMemoryFailsWithOneMessage)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    Scene scene("id,name\n1,Smith\n");
    const QString script = writeFile(scene.dir.filePath("hello.js"), "print('hello');\n");
    const QStringList commands[] = {
        {"list"},
        {"--help"},
        {"run", kPassThrough, scene.input, "-o", scene.output, "--work-dir", scene.workDir},
        {"edit", "<NoSuchAction/>"},
        {"script", script},
    };
    for (rlim_t mb = 64; mb <= 128; mb += 4) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE(std::to_string(mb) + " MiB: " + command.first().toStdString());
            HostProcess p;
            p.addressSpaceLimit = mb << 20;
            QProcessEnvironment environment = p.processEnvironment();
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            p.setProcessEnvironment(environment);
            p.start(command);
            expectSuccessOrOneMessage(p, scene);
            writeFile(scene.output, kOldOutput);
        }
    }
}

// The host's own memory for a sorted column runs out at some point of the run, or not at all;
// what the host does after that, up to its exit, needs no memory that may be gone.
TEST(HostFaultsTest, ARunWhoseMemoryRunsOutEndsWithOneMessage)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    QByteArray table = "k\n";
    for (int r = 0; r < 3000000; ++r)
        table += "key" + QByteArray::number(r).rightJustified(9, '0') + "\n";
    Scene scene(table);
    table.clear();
    for (rlim_t mb = 112; mb <= 240; mb += 16) {
        SCOPED_TRACE(std::to_string(mb) + " MiB");
        HostProcess p;
        p.addressSpaceLimit = mb << 20;
        p.start({"run", kPassThrough, scene.input, "--sorted-by", "k", "-o", scene.output,
                 "--work-dir", scene.workDir});
        expectSuccessOrOneMessage(p, scene);
        writeFile(scene.output, kOldOutput);
    }
}

// A settings file of many elements takes memory while it is read, within the parser's calls
// too; where that runs out, one message ends the run.
TEST(HostFaultsTest, ASettingsFileReadWithTooLittleMemoryFailsWithOneMessage)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    Scene scene("id,name\n1,Smith\n");
    const QString settings =
        writeFile(scene.dir.filePath("many.xml"),
                  "<PhoneticEncoding><c>name</c>" + QByteArray("<a b='1'>t</a>").repeated(1000000) +
                      "</PhoneticEncoding>");
    for (rlim_t mb = 96; mb <= 416; mb += 40) {
        SCOPED_TRACE(std::to_string(mb) + " MiB");
        HostProcess p;
        p.addressSpaceLimit = mb << 20;
        p.start({"run", settings, scene.input, "-o", scene.output, "--work-dir", scene.workDir});
        expectSuccessOrOneMessage(p, scene);
        writeFile(scene.output, kOldOutput);
    }
}

// --- The settings window under a memory limit, on an X display ------------------------------

// An X server of the test's own, on a display that the server picks, so that the window's
// application starts as it does on a desktop: with the thread that reads the X connection, which
// the offscreen platform does not have.
class XServer
{
public:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty()) {
            missing = "an X server of its own needs Xvfb (xvfb) and xwininfo (x11-utils)";
            return;
        }
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp"});
        if (!waitUntil([&] { return server_.waitForReadyRead(100) || server_.canReadLine(); },
                       10000)) {
            missing = "Xvfb did not start";
            return;
        }
        display = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~XServer()
    {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished();
    }

    // Whether a window whose title begins with `title` is shown.
    bool shows(const QString &title) const
    {
        QProcess list;
        list.start("xwininfo", {"-display", display, "-root", "-tree"});
        list.waitForFinished();
        return list.readAllStandardOutput().contains("\"" + title.toUtf8());
    }

    QString display;
    std::string missing; // why there is no server, when there is none
private:
    QProcess server_;
};

// 'edit' on the server's display, under the limit on its address space.
void startEdit(HostProcess &p, const XServer &x, rlim_t limit, const QStringList &args)
{
    QProcessEnvironment environment = p.processEnvironment();
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", x.display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(environment);
    p.addressSpaceLimit = limit;
    p.start(QStringList{"edit"} + args);
}

// Ends as 'edit' must when memory runs out: promptly, with one message of the host's, "out of
// memory", and exit 1 (Qt's own warnings may come before it, of what it did without); or it
// shows its window, with the memory that it had. Never does it wait for ever.
void expectOutOfMemoryOrTheWindow(HostProcess &p, const XServer &x, const QString &title)
{
    constexpr int kWindowMs = 20000;
    bool shown = false;
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(200) && !(shown = x.shows(title)) && clock.elapsed() < kWindowMs) {
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        EXPECT_TRUE(shown) << "neither ended nor showed its window in " << clock.elapsed()
                           << " ms: " << logOf(p);
        return;
    }
    const std::string err = logOf(p);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(p.exitCode(), 1) << err;
    const std::string message = "pelquora-host: out of memory\n";
    EXPECT_TRUE(err.size() >= message.size() &&
                err.compare(err.size() - message.size(), message.size(), message) == 0)
        << err;
    std::size_t hosts = 0;
    for (std::size_t at = err.find("pelquora-host:"); at != std::string::npos;
         at = err.find("pelquora-host:", at + 1))
        ++hosts;
    EXPECT_EQ(hosts, 1u) << err;
}

// 'edit' under limits on its address space, on the display of an X server of the test's own.
class HostEditMemoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (kSanitized)
            GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
        if (!x.missing.empty())
            GTEST_SKIP() << x.missing;
    }

    const XServer x;
    QTemporaryDir dir;
};

// Memory runs out while the table's header of 10 MiB is read, or while the window starts with
// its columns held, for each action: neither Qt's threads nor the state Qt is left in keep the
// program from ending.
TEST_F(HostEditMemoryTest, RunningOutWithALargeHeaderEndsWithOneMessage)
{
    // 262,144 columns of 40 bytes: a header of 10 MiB.
    QByteArray header;
    for (int c = 0; c < (1 << 18); ++c)
        header += "c" + QByteArray::number(c).rightJustified(9, '0') + QByteArray(29, 'x') + ",";
    header.back() = '\n';
    const QString table = writeFile(dir.filePath("wide.csv"), header);
    const struct
    {
        const char *action;
        QByteArray element;
    } actions[] = {
        {"BagOfWord", "<BagOfWord/>"},
        {"CorrectSpelling", "<CorrectSpelling/>"},
        {"DetectLang", "<DetectLang/>"},
        {"PhoneticEncoding", "<PhoneticEncoding><c>name</c></PhoneticEncoding>"},
        {"Transliterate", "<Transliterate><c>name</c></Transliterate>"},
    };
    for (const auto &a : actions) {
        const QString settings = writeFile(dir.filePath(QString(a.action) + ".xml"), a.element);
        for (const rlim_t mb : {150, 175, 180}) {
            SCOPED_TRACE(std::string(a.action) + ", " + std::to_string(mb) + " MiB");
            HostProcess p;
            startEdit(p, x, mb << 20, {settings, table});
            expectOutOfMemoryOrTheWindow(p, x, QString(a.action) + " - ");
        }
    }
}

// From too little memory to start the window's application to enough to show the window: Qt
// gives up on its platform, fails to start a thread or to share the window's image with the
// server, at one limit or another.
TEST_F(HostEditMemoryTest, StartingWithLittleMemoryEndsWithOneMessage)
{
    const QString settings =
        writeFile(dir.filePath("phonetic.xml"), "<PhoneticEncoding><c>name</c></PhoneticEncoding>");
    for (rlim_t mb = 76; mb <= 124; mb += 2) {
        SCOPED_TRACE(std::to_string(mb) + " MiB");
        HostProcess p;
        startEdit(p, x, mb << 20, {settings});
        expectOutOfMemoryOrTheWindow(p, x, "PhoneticEncoding - ");
    }
}

// --- Ctrl-C and the other signals that stop a program ---------------------------------------

class HostSignalTest : public testing::TestWithParam<int>
{
};

// The first pass reads the input, which is still coming: the program waits on standard input.
TEST_P(HostSignalTest, BagOfWordsCountingPassEndsPromptly)
{
    Scene scene("");
    HostProcess p;
    p.start({"run", kBagOfWord, "-o", scene.output, "--work-dir", scene.workDir});
    ASSERT_TRUE(p.waitForStarted());
    p.write(wordTable(200));
    ASSERT_TRUE(p.waitForBytesWritten(kRunMs));
    ASSERT_TRUE(waitUntil([&] { return !scene.workFiles().empty(); }, kPromptMs * 5))
        << "no temporary file: " << logOf(p);
    waitUntilBlocked(p);
    EXPECT_EQ(interruptAndExpectPromptEnd(p, GetParam()), "pelquora-host: interrupted\n");
    scene.expectNothingLeft();
}

// The second pass writes the table to a reader that has stopped reading: the program waits on
// standard output, a pipe that is full.
TEST_P(HostSignalTest, BagOfWordsMappingPassEndsPromptly)
{
    Scene scene(wordTable(3000));
    const QString pipePath = scene.dir.filePath("reader");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipePath).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HostProcess p;
    p.setStandardOutputFile(pipePath);
    p.start({"run", kBagOfWord, scene.input, "--work-dir", scene.workDir});
    char header[256];
    const bool writing = waitUntil([&] { return ::read(reader, header, sizeof header) > 0; });
    if (writing) {
        waitUntilBlocked(p);
        EXPECT_EQ(interruptAndExpectPromptEnd(p, GetParam()), "pelquora-host: interrupted\n");
    }
    ::close(reader);
    ASSERT_TRUE(writing) << logOf(p);
    EXPECT_EQ(scene.workFiles(), "");
}

TEST_P(HostSignalTest, CorrectSpellingsRegroupingEndsPromptly)
{
    Scene scene(spellingTable(10000));
    HostProcess p;
    p.start({"run", "<CorrectSpelling similarityType='0' similarityTreshold='0.3' lowCount='100'/>",
             scene.input, "--type", "count=K", "-o", scene.output, "--work-dir", scene.workDir});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray log;
    ASSERT_TRUE(waitUntil([&] {
        p.waitForReadyRead(10);
        log += p.readAllStandardError();
        return log.contains("Pass 1/1:") || p.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(p.state(), QProcess::Running) << log.toStdString();
    interruptAndExpectPromptEnd(p, GetParam());
    scene.expectNothingLeft();
}

// A script that computes without end has its line written out within a moment, into a file or a
// pipe; a signal then ends it, and the line stays delivered.
TEST_P(HostSignalTest, AScriptEndsPromptlyWithItsLinesDelivered)
{
    QTemporaryDir dir;
    const QString script =
        writeFile(dir.filePath("loop.js"), "print('started');\nwhile (true) {}\n");
    const QString output = dir.filePath("out.txt");
    for (const bool intoAFile : {true, false}) {
        SCOPED_TRACE(intoAFile ? "into a file" : "into a pipe");
        HostProcess p;
        if (intoAFile)
            p.setStandardOutputFile(output);
        p.start({"script", script});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray out;
        const auto readOut = [&] {
            if (intoAFile) {
                QFile f(output);
                out = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            } else {
                p.waitForReadyRead(10);
                out += p.readAllStandardOutput();
            }
            return !out.isEmpty() || p.state() == QProcess::NotRunning;
        };
        EXPECT_TRUE(waitUntil(readOut, kPromptMs));
        EXPECT_EQ(p.state(), QProcess::Running) << logOf(p);
        EXPECT_EQ(interruptAndExpectPromptEnd(p, GetParam()), "pelquora-host: interrupted\n");
        readOut();
        EXPECT_EQ(out.toStdString(), "started\n");
    }
}

// A script still being read ends too: from standard input that is still open, and from a FIFO
// that waits for its writer.
TEST_P(HostSignalTest, AScriptThatIsStillBeingReadEndsPromptly)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("script.js");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {QStringLiteral("-"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        HostProcess p;
        p.start({"script", path});
        ASSERT_TRUE(p.waitForStarted());
        if (path == "-") {
            p.write("print(1);\n");
            ASSERT_TRUE(p.waitForBytesWritten(kRunMs));
        }
        waitUntilBlocked(p);
        EXPECT_EQ(interruptAndExpectPromptEnd(p, GetParam()), "pelquora-host: interrupted\n");
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
    }
}

// A closed terminal or session (HUP), Ctrl-C, Ctrl-\, kill's default, the user's signals, and an
// alarm.
INSTANTIATE_TEST_SUITE_P(StopSignals, HostSignalTest,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                         SIGALRM),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// A field of 4.8 MB of German text, with nearly half a million sharp s, is encoded in a moment:
// a signal that comes after it has been sent ends the run at once, not once a long row is done.
// More rows are still to come, so that the run is still going when the signal comes.
TEST(HostFaultsTest, APhoneticRowOfManySharpSEndsPromptlyOnASignal)
{
    const QByteArray sentence = QStringLiteral("Die Stra\u00DFe ist gro\u00DF, der Fu\u00DFweg "
                                               "hei\u00DFt Ma\u00DFstab; au\u00DFen flie\u00DFt "
                                               "Wei\u00DFbier. ")
                                    .toUtf8();
    Scene scene("");
    HostProcess p;
    p.start({"run", "<PhoneticEncoding><c>text</c></PhoneticEncoding>", "-o", scene.output,
             "--work-dir", scene.workDir});
    ASSERT_TRUE(p.waitForStarted());
    p.write("id,text\n1,\"" + sentence.repeated(4800000 / sentence.size()) + "\"\n2,\"");
    while (p.bytesToWrite() > 0)
        ASSERT_TRUE(p.waitForBytesWritten(kRunMs));
    waitUntilBlocked(p);
    EXPECT_EQ(interruptAndExpectPromptEnd(p, SIGTERM), "pelquora-host: interrupted\n");
    scene.expectNothingLeft();
}

// An output FIFO without a reader is waited for: the table goes to a reader that comes later,
// and a signal ends the wait.
TEST(HostFaultsTest, AnOutputFifoIsWaitedForUntilAReaderOrASignalComes)
{
    const QByteArray table = "id,name\n1,Smith\n";
    for (const bool readerComes : {true, false}) {
        SCOPED_TRACE(readerComes ? "a reader" : "a signal");
        Scene scene(table);
        const QString fifo = scene.dir.filePath("fifo");
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        HostProcess p;
        p.start({"run", kPassThrough, scene.input, "-o", fifo, "--work-dir", scene.workDir});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(500);
        waitUntilBlocked(p);
        ASSERT_EQ(p.state(), QProcess::Running) << logOf(p);
        if (readerComes) {
            const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            QByteArray got;
            // Until the writer has opened its end, a read finds nothing.
            waitUntil([&] {
                char buffer[4096];
                const ssize_t n = ::read(reader, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, int(n));
                return (n == 0 && !got.isEmpty()) || p.state() == QProcess::NotRunning;
            });
            ::close(reader);
            ASSERT_TRUE(p.waitForFinished(kRunMs));
            EXPECT_EQ(p.exitCode(), 0) << logOf(p);
            EXPECT_EQ(got.toStdString(), table.toStdString());
        } else {
            EXPECT_EQ(interruptAndExpectPromptEnd(p, SIGTERM), "pelquora-host: interrupted\n");
        }
        struct stat st;
        EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
}

// --- A reader that goes away -------------------------------------------------------------------

// A reader that goes, before the table comes or once it has read a line of it as `head -1`
// does, stops the run as it stops any filter: quietly, with 128 plus SIGPIPE, and the temporary
// files are gone.
TEST(HostFaultsTest, AClosedOutputPipeStopsTheRunQuietlyAndLeavesNoFile)
{
    for (const bool readsALine : {false, true}) {
        for (const QString &action : {kBagOfWord, kPassThrough}) {
            SCOPED_TRACE((readsALine ? "after a line, " : "at once, ") + action.toStdString());
            int ends[2];
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
            if (!readsALine)
                ::close(ends[0]);
            Scene scene(wordTable(3000));
            HostProcess p;
            p.stdoutFd = ends[1];
            p.start({"run", action, scene.input, "--work-dir", scene.workDir});
            const bool started = p.waitForStarted();
            ::close(ends[1]);
            if (readsALine) {
                QByteArray got;
                char c;
                while (!got.endsWith('\n') && ::read(ends[0], &c, 1) == 1)
                    got += c;
                EXPECT_TRUE(got.startsWith("id,text")) << got.toStdString();
                ::close(ends[0]);
            }
            ASSERT_TRUE(started && p.waitForFinished(kRunMs));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 128 + SIGPIPE);
            EXPECT_EQ(logOf(p), "");
            EXPECT_EQ(scene.workFiles(), "");
        }
    }
}

// What the other commands write is checked as a table is: a script's lines, the list of
// actions and the help. A reader that has gone stops them quietly, as it stops a run.
TEST(HostFaultsTest, ACommandThatCannotWriteFails)
{
    QTemporaryDir dir;
    const QString script =
        writeFile(dir.filePath("lines.js"), "for (var i = 0; i < 100000; ++i) print('line', i);\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ::close(ends[0]);
    enum Target
    {
        FullDevice,
        ClosedPipe,
        ClosedDescriptor,
    };
    const struct
    {
        Target target;
        int code;
        std::string log;
    } targets[] = {
        {FullDevice, 1, "pelquora-host: cannot write the output: No space left on device\n"},
        {ClosedPipe, 128 + SIGPIPE, ""},
        {ClosedDescriptor, 1, "pelquora-host: cannot write the output: Bad file descriptor\n"},
    };
    const QStringList commands[] = {{"script", script}, {"list"}, {"--help"}, {"--help-all"}};
    for (const auto &t : targets) {
        for (const QStringList &command : commands) {
            SCOPED_TRACE(t.log + " " + command.first().toStdString());
            HostProcess p;
            if (t.target == FullDevice)
                p.setStandardOutputFile("/dev/full");
            p.stdoutFd = t.target == ClosedPipe ? ends[1] : -1;
            p.stdoutClosed = t.target == ClosedDescriptor;
            p.start(command);
            ASSERT_TRUE(p.waitForFinished(kRunMs));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), t.code);
            EXPECT_EQ(logOf(p), t.log);
        }
    }
    ::close(ends[1]);
}

// A script that fails with lines that cannot be written tells its error first, then why its
// lines could not be written; a reader that has gone stops it quietly after its error.
TEST(HostFaultsTest, AScriptsErrorComesBeforeItsWriteError)
{
    QTemporaryDir dir;
    const QString script = writeFile(dir.filePath("fails.js"), "print('x');\nnull.y;\n");
    const std::string error = "pelquora-host: " + script.toStdString() +
                              ":2: TypeError: Result of expression 'null' [null] is not an "
                              "object.\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ::close(ends[0]);
    const struct
    {
        bool full; // else a pipe without a reader
        int code;
        std::string log;
    } targets[] = {
        {true, 1, error + "pelquora-host: cannot write the output: No space left on device\n"},
        {false, 128 + SIGPIPE, error},
    };
    for (const auto &t : targets) {
        SCOPED_TRACE(t.log);
        HostProcess p;
        if (t.full)
            p.setStandardOutputFile("/dev/full");
        else
            p.stdoutFd = ends[1];
        p.start({"script", script});
        ASSERT_TRUE(p.waitForFinished(kRunMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), t.code);
        EXPECT_EQ(logOf(p), t.log);
    }
    ::close(ends[1]);
}

// A script's lines go out in blocks: on a pipe in packet mode each write is a packet of its
// own, which a read takes whole.
TEST(HostFaultsTest, AScriptsLinesAreWrittenInBlocks)
{
    QTemporaryDir dir;
    const QString script =
        writeFile(dir.filePath("lines.js"), "for (var i = 0; i < 100000; ++i) print('line', i);\n");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_DIRECT), 0);
    HostProcess p;
    p.stdoutFd = ends[1];
    p.start({"script", script});
    ASSERT_TRUE(p.waitForStarted());
    ::close(ends[1]);
    qint64 bytes = 0;
    int reads = 0;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0; ++reads)
        bytes += n;
    ::close(ends[0]);
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 0) << logOf(p);
    EXPECT_EQ(bytes, 1088890);
    EXPECT_LT(reads, 1000);
}

// Another program may have made the output pipe non-blocking: it is waited for while full, as
// one that blocks is.
TEST(HostFaultsTest, ANonBlockingOutputPipeIsWaitedFor)
{
    QTemporaryDir dir;
    const QString script =
        writeFile(dir.filePath("lines.js"), "for (var i = 0; i < 100000; ++i) print('line', i);\n");
    QByteArray expected;
    for (int i = 0; i < 100000; ++i)
        expected += "line " + QByteArray::number(i) + "\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    HostProcess p;
    p.stdoutFd = ends[1];
    p.start({"script", script});
    ASSERT_TRUE(p.waitForStarted());
    ::close(ends[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, int(n));
        if (got.size() < (1 << 17))
            QThread::msleep(1);
    }
    ::close(ends[0]);
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 0) << logOf(p);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

// A script read from a non-blocking standard input is waited for, as a blocking one is.
TEST(HostFaultsTest, AScriptOnANonBlockingStandardInputIsWaitedFor)
{
    HostProcess p;
    p.stdinNonBlocking = true;
    p.start({"script", "-"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntilBlocked(p));
    p.write("print('late');\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 0) << logOf(p);
    EXPECT_EQ(p.readAllStandardOutput(), "late\n");
}

// --- Bad input ---------------------------------------------------------------------------------

// Each fault comes on the first row, or after good rows once an action has begun on them.
TEST(HostFaultsTest, BadInputFailsTheRunWithItsFileAndLine)
{
    struct Case
    {
        const char *what;
        QByteArray record;
        QString message; // after "FILE:LINE: "
        QStringList extra;
    } cases[] = {
        {"unclosed quote", "3,\"a b\n4,c\n", "a quote opened here is never closed", {}},
        {"wrong width", "3,a,b\n", "more fields than the header's 2", {}},
        {"invalid UTF-8", "3,a\xff\n", "column 'text' is not valid UTF-8", {}},
        {"not a number",
         "x,a\n",
         "column 'id' holds 'x', which is not a number",
         {"--type", "id=F"}},
    };
    const struct
    {
        QByteArray rows;
        int badLine;
    } befores[] = {{"", 2}, {"1,\"a b\"\n2,a b c\n", 4}};
    for (const Case &c : cases) {
        for (const auto &before : befores) {
            for (const QString &action : {kPassThrough, kBagOfWord}) {
                SCOPED_TRACE(std::string(c.what) + " on line " + std::to_string(before.badLine) +
                             " " + action.toStdString());
                QTemporaryDir dir;
                const QString input =
                    writeFile(dir.filePath("bad.csv"), "id,text\n" + before.rows + c.record);
                const QString output = dir.filePath("result.csv");
                const QString expected = QStringLiteral("pelquora-host: %1:%2: %3\n")
                                             .arg(input)
                                             .arg(before.badLine)
                                             .arg(c.message);

                // To a file: none is made.
                HostProcess toFile;
                toFile.start(
                    QStringList{"run", action, input, "-o", output, "--work-dir", dir.path()} +
                    c.extra);
                ASSERT_TRUE(toFile.waitForFinished(kRunMs));
                EXPECT_EQ(toFile.exitCode(), 1);
                EXPECT_EQ(QString::fromUtf8(toFile.readAllStandardError()).toStdString(),
                          expected.toStdString());
                EXPECT_EQ(Scene::filesIn(dir.path()), "bad.csv");

                // To standard output: BagOfWord writes no table.
                HostProcess toPipe;
                toPipe.start(QStringList{"run", action, input, "--work-dir", dir.path()} + c.extra);
                ASSERT_TRUE(toPipe.waitForFinished(kRunMs));
                EXPECT_EQ(toPipe.exitCode(), 1);
                EXPECT_EQ(QString::fromUtf8(toPipe.readAllStandardError()).toStdString(),
                          expected.toStdString());
                const QByteArray out = toPipe.readAllStandardOutput();
                if (action == kBagOfWord) {
                    EXPECT_EQ(out.toStdString(), "");
                }
            }
        }
    }
}

// BagOfWord reads its phrase list on the first row of its input: a fault in the list fails
// the run just the same.
TEST(HostFaultsTest, BadInputOnTheSecondPinFailsTheRun)
{
    Scene scene(wordTable(50));
    const QString phrases = writeFile(scene.dir.filePath("phrases.csv"), "phrase\nw1 w2\n\"w3\n");
    HostProcess p;
    p.start({"run", kBagOfWord, scene.input, "--pin1", phrases, "--work-dir", scene.workDir});
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(logOf(p), "pelquora-host: " + phrases.toStdString() +
                            ":3: a quote opened here is never closed\n");
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(scene.workFiles(), "");
}

} // namespace
