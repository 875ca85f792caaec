// The real program, run as a user would: its commands, usage errors and bad input.

#include "host_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef PELQUORA_HOST
#error "PELQUORA_HOST names the program under test"
#endif

namespace {

// Runs the program as the script `file`, which writes `out` and then, when `error` is given,
// fails with that one message after "FILE:"; else it succeeds and says nothing.
void expectScript(const QString &file, const QByteArray &program, const std::string &out,
                  const QString &error = {})
{
    writeFile(file, program);
    const Result r = run({"script", file});
    EXPECT_EQ(r.code, error.isEmpty() ? 0 : 1);
    EXPECT_EQ(r.out.toStdString(), out);
    EXPECT_EQ(r.err.toStdString(),
              error.isEmpty()
                  ? ""
                  : QStringLiteral("pelquora-host: %1:%2\n").arg(file, error).toStdString());
}

TEST(HostProgramTest, ListsTheInterfaceVersion)
{
    Result r = run({"list"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Interface version 4.03\n")) << r.out.toStdString();
}

// The help shows an example, and where each action's settings are described.
TEST(HostProgramTest, HelpShowsAnExampleAndTheHelpPages)
{
    for (const char *option : {"--help", "--help-all"}) {
        Result r = run({option});
        EXPECT_EQ(r.code, 0) << option << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Example:")) << option;
        EXPECT_TRUE(r.out.contains("Each action's settings are described on its own page in "
                                   "docs/help/"))
            << option;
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
        {{"run", "<A/>", "--sorted-by", ":A"}, "not ':A'"},
        {{"--no-such-option"}, "no-such-option"},
        // An empty value is no file, folder, column or number.
        {{"run", "<A/>", "-o", ""}, "--output takes FILE, not ''"},
        {{"run", "<A/>", "--pin1", ""}, "--pin1 takes FILE, not ''"},
        {{"run", "<A/>", "--work-dir", ""}, "--work-dir takes DIR, not ''"},
        {{"run", "<A/>", "--sorted-by", ""}, "--sorted-by takes COLUMN[:TYPE], not ''"},
        {{"run", "<A/>", "--type", ""}, "--type takes COLUMN=F|K, not ''"},
        {{"edit", "<A/>", "--user-mode", ""}, "--user-mode takes N, not ''"},
        {{"run", "<A/>", "--pin1", "-"}, "the input and --pin1 can't both be standard input"},
        {{"run", "<A/>", "-", "--pin1", "-"}, "the input and --pin1 can't both be standard input"},
        // Only BagOfWord has a second input pin.
        {{"run", "<PhoneticEncoding/>", "--pin1", "phrases.csv"},
         "PhoneticEncoding takes no table on input pin 1 (--pin1)"},
    };
    for (const auto &c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("pelquora-host: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

// The environment of a run without a display, nor a platform that Qt could use instead.
QProcessEnvironment withoutADisplay()
{
    QProcessEnvironment environment = hostEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

// Without a display Qt cannot start the settings window: a plain failure in one line, not an
// abort. A wrong command line is a usage error all the same.
TEST(HostProgramTest, EditWithoutADisplayFails)
{
    const struct
    {
        QStringList args;
        int code;
        std::string err;
    } cases[] = {
        {{"edit", "<PhoneticEncoding/>"},
         1,
         "pelquora-host: 'edit' needs a display, and none could be opened\n"},
        {{"edit"}, 2, "pelquora-host: 'edit' takes FILE [INPUT]\n"},
        {{"edit", "<PhoneticEncoding/>", "--no-such-option"},
         2,
         "pelquora-host: Unknown option 'no-such-option'.\n"},
        {{"--user-mode", "x", "edit", "<PhoneticEncoding/>"},
         2,
         "pelquora-host: --user-mode takes a number\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(withoutADisplay());
        const Result r = run(p, c.args);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.code, c.code);
        const std::string err = r.err.toStdString();
        if (c.code == 2)
            EXPECT_EQ(err, c.err + "Try 'pelquora-host --help'.\n");
        else
            EXPECT_EQ(err, c.err);
    }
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
        p.setProcessEnvironment(withoutADisplay());
        p.setWorkingDirectory(dir.path());
        const Result r = run(p, c.args);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.code, c.code);
        const QString &err = r.err;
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
    writeFile(deep, "<PhoneticEncoding>\n" + QByteArray("<c>").repeated(50000) +
                        QByteArray("</c>").repeated(50000) + "\n</PhoneticEncoding>\n");
    // Past the limit on a settings file or a script, by one byte.
    const QString large = dir.filePath("large");
    QFile largeFile(large);
    ASSERT_TRUE(largeFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(largeFile.resize((qint64(64) << 20) + 1));
    largeFile.close();
    const QString tooLarge = ": larger than the limit of 64 MiB";
    // A small file whose one entity would expand to 80 million characters.
    const QString entities = dir.filePath("entities.xml");
    writeFile(entities, "<!DOCTYPE PhoneticEncoding [<!ENTITY e '" + QByteArray(4000, 'x') +
                            "'>]>\n<PhoneticEncoding><c>" + QByteArray("&e;").repeated(20000) +
                            "</c></PhoneticEncoding>\n");
    const QString entitiesTooLarge = entities + ": line 2, column ";
    // Text after a NUL is still text after the element.
    const QString afterNul = dir.filePath("nul.xml");
    writeFile(afterNul,
              QByteArray("<PhoneticEncoding><c>name</c></PhoneticEncoding>\0 junk <<<", 58));
    struct Case
    {
        QStringList args;
        QString message; // what the one line says after "pelquora-host: "
    } cases[] = {
        {{"run", "<NoSuchAction/>"}, "the action: unknown action 'NoSuchAction'"},
        {{"edit", "<NoSuchAction/>"}, "the action: unknown action 'NoSuchAction'"},
        {{"run", "<Broken"}, "the action: line 1"},
        {{"edit", "<Broken x='1'"}, "the action: line 1"},
        {{"run", missing}, missing + ": No such file or directory; an action is given as a file "},
        {{"run", "PhoneticEncoding"},
         "PhoneticEncoding: No such file or directory; an action is given as a file that holds its "
         "XML element, or as the element itself, such as "
         "'<PhoneticEncoding><c>name</c></PhoneticEncoding>', and docs/help/ describes the "
         "settings of each\n"},
        {{"edit", missing}, missing + ": No such file or directory; an action is given as a file "},
        {{"script", missing}, missing + ": "},
        {{"run", deep}, deep + ": line 2, column"},
        {{"run", large}, large + tooLarge},
        {{"edit", large}, large + tooLarge},
        {{"script", large}, large + tooLarge},
        {{"run", "/dev/zero"}, "/dev/zero" + tooLarge},
        {{"run", entities}, entitiesTooLarge},
        {{"edit", entities}, entitiesTooLarge},
        {{"run", afterNul}, afterNul + ": line 1, column 49: a character that XML cannot hold"},
        {{"script", "/dev/zero"}, "/dev/zero" + tooLarge},
    };
    for (const Case &c : cases) {
        Result r = run(c.args, "a\n1\n");
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("pelquora-host: " + c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

// The text in UTF-16, without a byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar unit : text) {
        const char high = char(unit.unicode() >> 8), low = char(unit.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// A settings file is read in the encoding that it declares, or that its byte-order mark gives,
// else as UTF-8; bytes that are not valid in it fail 'run' and 'edit' alike, with their line,
// and so does an encoding that can't be the file's.
TEST(HostProgramTest, ASettingsFileIsReadInItsOwnEncoding)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.xml");
    const QString element =
        QString::fromUtf8("<Transliterate prefix='Pré_'><c>name</c></Transliterate>\n");
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n";
    const struct
    {
        const char *what;
        QByteArray bytes;
    } readable[] = {
        {"Latin-1", latin1 + element.toLatin1()},
        {"declared in double quotes, on the element's line",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + element.toLatin1()},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" + element.toUtf8()},
        {"UTF-16LE with its mark",
         "\xFF\xFE" + utf16("<?xml version='1.0' encoding='UTF-16'?>\n" + element, false)},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16(element, true)},
    };
    for (const auto &c : readable) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        Result r = run({"run", file}, "name\nab\n");
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "name,Pré_name\nab,ab\n");
    }

    const struct
    {
        const char *what;
        QByteArray bytes;
        QString message; // after "FILE: "
    } unreadable[] = {
        {"Latin-1 without a declaration", "<!-- x -->\n" + element.toLatin1(),
         "line 2, column 26: not valid UTF-8"},
        {"UTF-8 cut short at the end", element.toUtf8() + "<!-- \xC3",
         "line 2, column 6: not valid UTF-8"},
        {"a byte that ISO-8859-8 does not have",
         "<?xml version='1.0' encoding='ISO-8859-8'?>\n<Transliterate prefix='\xFF'/>",
         "line 2, column 24: not valid ISO-8859-8"},
        {"a lone surrogate in UTF-16",
         "\xFF\xFE" + utf16("<Transliterate\nprefix='", false) + QByteArray("\x00\xD8", 2) +
             utf16("'/>", false),
         "line 2, column 9: not valid UTF-16LE"},
        {"an encoding not known", "<?xml version='1.0' encoding='x-unknown'?>" + element.toUtf8(),
         "the encoding 'x-unknown' that it declares is not known"},
        {"a mark that says otherwise", "\xEF\xBB\xBF" + latin1 + element.toUtf8(),
         "declares the encoding 'ISO-8859-1', but begins with the byte-order mark of UTF-8"},
        {"UTF-16 declared in bytes", "<?xml version='1.0' encoding='UTF-16'?>" + element.toUtf8(),
         "declares the encoding 'UTF-16', in which its declaration is not written"},
        {"UTF-16LE without its mark", utf16(element, false),
         "looks like UTF-16 without a byte-order mark, which a settings file in UTF-16 needs"},
        {"UTF-16BE without its mark, all ASCII",
         utf16("<Transliterate><c>name</c></Transliterate>", true),
         "looks like UTF-16 without a byte-order mark, which a settings file in UTF-16 needs"},
        {"UTF-32BE without its mark", QByteArray("\0\0\0<", 4) + QByteArray("\0\0\0A", 4),
         "looks like UTF-32 without a byte-order mark, which a settings file in UTF-32 needs"},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + element.toUtf8(),
         "begins with two byte-order marks"},
        {"two marks in UTF-16LE", "\xFF\xFE\xFF\xFE" + utf16(element, false),
         "begins with two byte-order marks"},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        for (const char *command : {"run", "edit"}) {
            Result r = run({command, file}, "name\nab\n");
            EXPECT_EQ(r.code, 1) << command;
            EXPECT_EQ(r.err.toStdString(),
                      ("pelquora-host: " + file + ": " + c.message + "\n").toStdString())
                << command;
        }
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

// Into one file, what a script printed comes before its error.
TEST(HostProgramTest, AScriptsOutputComesBeforeItsError)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("s.js");
    writeFile(file, "print('one');\nprint('two');\nthrow new Error('three');\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const Result r = run(p, {"script", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.toStdString(),
              ("one\ntwo\npelquora-host: " + file + ":3: Error: three\n").toStdString());
}

// A thrown value without text is named, as JSON writes it (an object without its properties).
TEST(HostProgramTest, AnExceptionWithoutTextSaysWhatWasThrown)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.js");
    const struct
    {
        QByteArray thrown;
        QString message;
    } cases[] = {
        {"\"\"", "uncaught exception: \"\""},
        {"[]", "uncaught exception: []"},
        {"[['']]", "uncaught exception: [[\"\"]]"},
        {"{toString: function () { return ''; }}", "uncaught exception: {}"},
        {"null", "null"},
        {"'why'", "why"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.thrown.toStdString());
        expectScript(file, "print('ran');\nthrow " + c.thrown + ";\n", "ran\n", "2: " + c.message);
    }
}

// A script that does not parse runs not at all, and its error says on which line: at the end
// of the input, the file's last one.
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
        {"print('ran');\r\n1 +\r\n", "2: SyntaxError: Parse error"},
        {"print('ran');\nvar y = ;\n", "2: SyntaxError: Parse error"},
        {"print('ran');\nvar = 1;\n", "2: SyntaxError: Parse error"},
        {"print('ran');\nvar r = /abc\n;\n", "2: SyntaxError: Parse error"},
        {"print('ran');\n/* never ends\n", "2: SyntaxError: Parse error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        expectScript(file, c.program, "", c.message);
    }
}

// A script nests as deep as the engine's parser goes, and past that fails on the line.
TEST(HostProgramTest, ADeeplyNestedScriptRunsOrFailsWithItsLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("deep.js");
    const struct
    {
        QByteArray open, close;
        int depth;
        QString err; // after "FILE:"; empty when the script runs
    } cases[] = {
        {"[", "]", 1000, ""},
        {"[", "]", 20000, "1: SyntaxError: Parse error"},
        {"{a: ", "}", 1000, ""},
        {"Math.abs(", ")", 1000, ""},
        {"(", ")", 20000, "1: SyntaxError: Parse error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.open + " " + QByteArray::number(c.depth)).toStdString());
        expectScript(file,
                     "var x = " + c.open.repeated(c.depth) + "1" + c.close.repeated(c.depth) +
                         "; print('ok');\n",
                     c.err.isEmpty() ? "ok\n" : "", c.err);
    }
}

// The engine would drop a U+FEFF from the script, and the text of the functions after it would
// no longer be theirs: a script that holds one past a leading byte-order mark is refused.
TEST(HostProgramTest, AByteOrderMarkPastTheStartOfAScriptIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bom.js");
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray function = "print(function () { return 'x'; });\n";
    const QByteArray calls = "var f = function () { return '" + bom + "'; };\nprint(f, f());\n";
    const struct
    {
        QByteArray program;
        std::string out;
        QString line; // of the refusal; empty when the script runs
    } cases[] = {
        {bom + function, "function () { return 'x'; }\n", ""},
        {"print('a\\uFEFFb'.length);\n", "3\n", ""},
        {function + "\n// " + bom + "\n" + function, "", "3"},
        {calls.repeated(5), "", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        expectScript(file, c.program, c.out,
                     c.line.isEmpty() ? QString()
                                      : c.line + ": a U+FEFF past the start, which the script "
                                                 "engine drops; write \\uFEFF in a string or "
                                                 "leave it out");
    }
}

} // namespace

namespace {

// Every action reads a table whose lines end in a lone CR as it reads the same with LF.
TEST(HostProgramTest, LinesMayEndInALoneCr)
{
    const QByteArray table = "id,text,Text,count\n1,PARIS,PARIS,5120\n2,PARRIS,PARRIS,12\n";
    const QString actions[] = {
        "<PhoneticEncoding><c>text</c></PhoneticEncoding>",
        "<DetectLang httpLanguage='' tldhint='' langTag=''/>",
        "<Transliterate><c>text</c></Transliterate>",
        "<CorrectSpelling similarityType='0' similarityTreshold='0.9' lowCount='100'/>",
        "<BagOfWord mode='0' minCount='1'/>",
    };
    for (const QString &action : actions) {
        SCOPED_TRACE(action.toStdString());
        const Result lf = run({"run", action, "--type", "count=K"}, table);
        ASSERT_EQ(lf.code, 0) << lf.err.toStdString();
        EXPECT_GE(lf.out.count('\n'), 2) << lf.out.toStdString();
        const Result cr =
            run({"run", action, "--type", "count=K"}, QByteArray(table).replace('\n', '\r'));
        EXPECT_EQ(cr.code, 0) << cr.err.toStdString();
        EXPECT_EQ(cr.out.toStdString(), lf.out.toStdString());
    }
}

// A record that never ends, from /dev/zero or an endless line, fails with one message within
// a memory limit: the header at its own bound, a later record at the header's width or at the
// longest field a text cell can take. A sanitizer reserves more address space than any such
// limit leaves, so under one the runs go without it, and the longest field is not tried.
TEST(HostProgramTest, ARecordThatNeverEndsFailsWithBoundedMemory)
{
    constexpr bool kLimited = !kSanitized;
    const QString action = QStringLiteral("<PhoneticEncoding/>");
    const QString tooLong =
        QStringLiteral("column 'id' is longer than a text cell's limit of 268435454 UTF-16 units");
    const struct
    {
        QString script; // "$0" is the program, "$1" the action
        int limitMiB;   // of the address space
        QString message;
    } cases[] = {
        {"exec \"$0\" run \"$1\" /dev/zero", 1024, "/dev/zero:1: the header is longer than 16 MiB"},
        {"yes a, | tr -d '\\n' | \"$0\" run \"$1\"", 1024,
         "<stdin>:1: the header is longer than 16 MiB"},
        {"{ echo id; yes a, | tr -d '\\n'; } | \"$0\" run \"$1\"", 1024,
         "<stdin>:2: more fields than the header's 1"},
        {"{ echo id; cat /dev/zero; } | \"$0\" run \"$1\"", 3072, "<stdin>:2: " + tooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        if (!kLimited && c.limitMiB > 1024)
            continue;
        const QString script =
            kLimited ? QStringLiteral("ulimit -v %1; %2").arg(c.limitMiB * 1024).arg(c.script)
                     : c.script;
        const Result r = run({"-c", script, PELQUORA_HOST, action}, {}, "bash");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.toStdString(), ("pelquora-host: " + c.message + "\n").toStdString());
        EXPECT_EQ(r.out.toStdString(), "");
    }
}

// A setting that the action does not know, and a value it cannot read, are each told in a
// warning; the run goes on as it would without them.
TEST(HostProgramTest, UnknownSettingsAndUnreadableValuesAreWarnedOf)
{
    Result r =
        run({"run", "<PhoneticEncoding maxLength='4x' MaxLength='4'><column>x</column><c>name</c>"
                    "</PhoneticEncoding>"},
            "name\nSmith\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "name,name_metaphone3\nSmith,SM0\n");
    EXPECT_EQ(r.err.toStdString(),
              "PhoneticEncoding: maxLength='4x' is not a whole number; 8 is used\n"
              "PhoneticEncoding: 'MaxLength' is not one of its settings; it is ignored\n"
              "PhoneticEncoding: <column> is not one of its settings; it is ignored\n");
    // The element as saved, and the common attribute of every action, are read in full.
    r = run(
        {"run", "<PhoneticEncoding version='2.08' maxLength='4'><c>name</c></PhoneticEncoding>"},
        "name\nSmith\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
}

// An action's element runs with the values that XML gives it: a declared attribute's default,
// a character referred to as U+FEFF; two settings that are one without their prefixes fail.
TEST(HostProgramTest, AnActionsElementRunsWithTheValuesXmlGivesIt)
{
    const QString feff(QChar(0xFEFF));
    const struct
    {
        const char *element;
        int code;
        QString out;
        QString err; // a part of it
    } cases[] = {
        {"<!DOCTYPE PhoneticEncoding [<!ATTLIST PhoneticEncoding outputAlt CDATA '1'>]>"
         "<PhoneticEncoding><c>name</c></PhoneticEncoding>",
         0, "name,name_metaphone3,name_metaphone3_alt\nSmith,SM0,XMT\n", ""},
        {"<Transliterate prefix='&#xFEFF;X'><c>name</c></Transliterate>", 0,
         "name," + feff + "Xname\nSmith,Smith\n", ""},
        {"<PhoneticEncoding><c>na&#xFEFF;me</c></PhoneticEncoding>", 1, "",
         "column 'na" + feff + "me' not found"},
        {"<PhoneticEncoding maxLength='8' a:maxLength='1'><c>name</c></PhoneticEncoding>", 1, "",
         "line 1, column 1: the attribute 'maxLength' is given twice"},
    };
    for (const auto &c : cases) {
        const Result r = run({"run", c.element}, "name\nSmith\n");
        EXPECT_EQ(r.code, c.code) << c.element << ": " << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString()) << c.element;
        EXPECT_TRUE(r.err.contains(c.err)) << c.element << ": " << r.err.toStdString();
    }
}

TEST(HostProgramTest, ATableWithoutRowsKeepsItsHeader)
{
    Result r =
        run({"run", "<CorrectSpelling/>", "--type", "count=K"}, "Text,count\nPARIS,5\nLONDON,7\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "VariableName,Before,After,Count,Similarity\n");
}

// Of several typed columns that the table lacks, the message names the first given, in every
// run alike.
TEST(HostProgramTest, AMissingTypedColumnIsTheFirstGiven)
{
    for (int i = 0; i < 8; ++i) {
        Result r = run({"run", "<PhoneticEncoding/>", "--type", "z=F", "--type", "y=K", "--type",
                        "x=F", "--type", "w=K"},
                       "a\n1\n");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.toStdString(), "pelquora-host: <stdin>: no column 'z' to type\n");
    }
}

} // namespace

namespace {

// With --columns-only every action writes its header, the one a full run writes, and nothing
// more: BagOfWord knows its columns only at the end of its input and runs in full,
// CorrectSpelling writes a placeholder row, the others their rows as they come.
TEST(HostProgramTest, ColumnsOnlyWritesTheHeaderAlone)
{
    const QByteArray table = "id,p,text,Text,count\n"
                             "1,FR,Le marché du samedi matin attire les habitants,PARIS,5\n"
                             "2,FR,Am Wochenende fahren wir mit dem Zug,PARRIS,3\n";
    const QStringList typed = {"--type", "count=K"};
    const struct
    {
        QString action;
        QStringList options;
    } cases[] = {
        {"<BagOfWord mode='0' minCount='1'/>", {}},
        {"<PhoneticEncoding><c>Text</c></PhoneticEncoding>", {}},
        {"<DetectLang httpLanguage='' tldhint='' langTag=''/>", {}},
        {"<Transliterate><c>text</c></Transliterate>", {}},
        {"<CorrectSpelling/>", typed},
        {"<CorrectSpelling partitionVar='p'/>", typed + QStringList{"--sorted-by", "p"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        Result full = run(QStringList{"run", c.action} + c.options, table);
        ASSERT_EQ(full.code, 0) << full.err.toStdString();
        const QString header = full.out.left(full.out.indexOf('\n') + 1);
        EXPECT_GT(full.out.size(), header.size());

        Result columns = run(QStringList{"run", c.action, "--columns-only"} + c.options, table);
        EXPECT_EQ(columns.code, 0) << columns.err.toStdString();
        EXPECT_EQ(columns.out.toStdString(), header.toStdString());
    }
}

} // namespace

namespace {

// A column declared sorted must hold the rows of each value together; the order of the groups
// is not checked. Values are the same when their texts are, as the action compares them: a
// missing value and an empty text, or numbers of one value (and 0 and -0, or any NaN, which
// are written alike). A run the check lets through gives what the action gives on its own.
TEST(HostProgramTest, ASortedColumnMustKeepEachValueTogether)
{
    const struct
    {
        QByteArray rows;
        QStringList options; // --sorted-by's argument first
        int badLine;         // 0: the run succeeds
        QString value;
    } cases[] = {
        {"FR,PARIS,500\nDE,BERLIN,700\nDE,BERLN,1\n", {"p"}, 0, {}},
        {"FR,PARIS,500\nDE,BERLIN,700\nDE,BERLN,1\n", {"p:Z"}, 0, {}},
        {"\"\",PARIS,500\n,PARIIS,1\n\"\",PARISS,2\n", {"p"}, 0, {}},
        {"2,PARIS,500\n1,BERLIN,700\n1.0,BERLN,1\n", {"p:9", "--type", "p=F"}, 0, {}},
        {"0,PARIS,500\n-0,PARIIS,1\n0.0,PARISS,2\n", {"p:9", "--type", "p=F"}, 0, {}},
        {"nan,PARIS,500\n-nan,PARIIS,1\nnan,PARISS,2\n", {"p:9", "--type", "p=F"}, 0, {}},
        {"FR,PARIS,5\nDE,BERLIN,7\nFR,PARIIS,1\n", {"p"}, 4, "FR"},
        {"1,PARIS,5\n2,BERLIN,7\n1.0,PARIIS,1\n", {"p:0", "--type", "p=F"}, 4, "1.0"},
        {"FR,PARIS,5\n,LONDON,2\nDE,BERLIN,7\n,LONDN,1\n", {"p:I"}, 5, ""},
        {"\"\",PARIS,5\nDE,BERLIN,7\n,PARIIS,1\n", {"p"}, 4, ""},
    };
    QTemporaryDir dir;
    const QString input = dir.filePath("in.csv");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        writeFile(input, "p,Text,count\n" + c.rows);
        const QStringList common = QStringList{input, "--type", "count=K"} + c.options.mid(1);
        Result r = run(QStringList{"run", "<CorrectSpelling partitionVar='p'/>", "--sorted-by",
                                   c.options.first()} +
                       common);
        if (c.badLine == 0) {
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            Result unchecked = run(
                QStringList{"run", "<CorrectSpelling partitionVar='p' checkSort='0'/>"} + common);
            ASSERT_EQ(unchecked.code, 0) << unchecked.err.toStdString();
            EXPECT_EQ(r.out.toStdString(), unchecked.out.toStdString());
            EXPECT_GT(r.out.count('\n'), 1) << r.out.toStdString(); // a correction at least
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

// Runs the program on args; its exit code, and the most memory it held, in KiB. wait4 gives
// the child's own usage, where the usage of the test's children would give their largest.
std::pair<int, long> runMeasured(const QStringList &args)
{
    std::vector<QByteArray> strings{QByteArray(PELQUORA_HOST)};
    for (const QString &arg : args)
        strings.push_back(arg.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, PELQUORA_HOST, nullptr, nullptr, argv.data(), environ) != 0)
        return {-1, -1};
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {-1, -1};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// A sorted column's check keeps a few bytes for each value it has met, whatever the values
// are: a million different ones, in the order of their bytes or in none, take less than 32
// bytes each above the run without the check, and the output is the same. Under a
// sanitizer, whose memory is its own, the memory is not compared.
TEST(HostProgramTest, ASortedColumnsCheckTakesLittleMemoryForEachValue)
{
    constexpr bool kMeasured = !kSanitized;
    constexpr int kValues = 1000000;
    QTemporaryDir dir;
    const QString action = QStringLiteral("<PhoneticEncoding><c>name</c></PhoneticEncoding>");
    for (const char *format : {"SMITH%07d", "SMITH%d"}) {
        SCOPED_TRACE(format);
        QByteArray table = "name\n";
        char value[32];
        for (int i = 0; i < kValues; ++i)
            table.append(value, std::snprintf(value, sizeof value, format, i)).append('\n');
        writeFile(dir.filePath("in.csv"), table);
        const auto plain =
            runMeasured({"run", action, dir.filePath("in.csv"), "-o", dir.filePath("plain.csv")});
        const auto sorted = runMeasured({"run", action, dir.filePath("in.csv"), "--sorted-by",
                                         "name", "-o", dir.filePath("sorted.csv")});
        ASSERT_EQ(plain.first, 0);
        ASSERT_EQ(sorted.first, 0);
        QFile plainOut(dir.filePath("plain.csv")), sortedOut(dir.filePath("sorted.csv"));
        ASSERT_TRUE(plainOut.open(QIODevice::ReadOnly) && sortedOut.open(QIODevice::ReadOnly));
        EXPECT_TRUE(plainOut.readAll() == sortedOut.readAll());
        if (kMeasured) {
            EXPECT_LT(sorted.second - plain.second, 32L * kValues / 1024)
                << plain.second << " KiB without the check, " << sorted.second << " with it";
        }
    }
}

} // namespace

namespace {

// When an action that looked for the order of its input fails and no order was declared, the
// host adds how to declare one; never when an order was declared or the action did not need it.
TEST(HostProgramTest, AFailedRunThatWantedAnOrderSaysHowToDeclareIt)
{
    const QString hint =
        "\npelquora-host: the action looked for the order of its input, and none was declared: "
        "if the input is sorted, say so with --sorted-by COLUMN\n";
    const struct
    {
        QString action;
        QByteArray rows;
        QStringList options;
        QString message; // the action's own
        bool hinted;
    } cases[] = {
        {"<CorrectSpelling partitionVar='p'/>",
         "FR,PARIS,5\n",
         {},
         "ERROR: the input table is not sorted on column 'p'.\n",
         true},
        {"<CorrectSpelling partitionVar='p'/>",
         "FR,PARIS,5\nFR,PARIS,7\n",
         {"--sorted-by", "p"},
         "is duplicated on rows 1 and 2",
         false},
        {"<CorrectSpelling partitionVar='p' checkSort='0'/>",
         "FR,PARIS,5\nFR,PARIS,7\n",
         {},
         "is duplicated on rows 1 and 2",
         false},
        {"<CorrectSpelling/>",
         "FR,PARIS,5\nFR,PARIS,7\n",
         {},
         "is duplicated on rows 1 and 2",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        Result r = run(QStringList{"run", c.action, "--type", "count=K"} + c.options,
                       "p,Text,count\n" + c.rows);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.endsWith(hint), c.hinted) << r.err.toStdString();
        EXPECT_EQ(r.err.count("pelquora-host:"), c.hinted ? 1 : 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "");
    }
}

} // namespace

namespace {

// The program with its standard error on a terminal: a pseudo-terminal whose other side the
// test reads, raw so that the bytes come as written, and `columns` wide (0: it does not say).
class OnATerminal : public QProcess
{
public:
    int master = -1, slave = -1;
    QByteArray log; // what has been read from the terminal

    explicit OnATerminal(unsigned short columns = 0)
    {
        struct termios raw;
        cfmakeraw(&raw);
        struct winsize size = {};
        size.ws_col = columns;
        size.ws_row = columns ? 24 : 0;
        EXPECT_EQ(openpty(&master, &slave, nullptr, &raw, &size), 0);
        setProcessEnvironment(hostEnvironment());
    }
    ~OnATerminal() override { ::close(master); }

    void start(const QStringList &args)
    {
        QProcess::start(QStringLiteral(PELQUORA_HOST), args);
        waitForStarted();
        ::close(slave);
    }
    void send(const QByteArray &input)
    {
        write(input);
        while (bytesToWrite() > 0 && waitForBytesWritten(60000)) {
        }
    }
    // Reads until the log holds `text`, or to the end (the last writer gone) when it is empty;
    // false at the end without it.
    bool readUntil(const QByteArray &text = {})
    {
        char buffer[4096];
        while (text.isEmpty() || !log.contains(text)) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                log.append(buffer, int(n));
            else if (n == 0 || errno != EINTR)
                return text.isEmpty();
        }
        return true;
    }

    // The run's standard error.
    QByteArray run(const QStringList &args, const QByteArray &input)
    {
        start(args);
        send(input);
        closeWriteChannel();
        readUntil();
        waitForFinished(60000);
        return log;
    }

protected:
    void setupChildProcess() override { dup2(slave, STDERR_FILENO); }
};

// On a terminal, one-line information replaces the line in use, cut to the terminal's width
// with a column to spare, and a repeated warning is shown once, with its count at the end; into
// a pipe every message is written as it comes.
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
    const QStringList correctSpelling = {"run", "<CorrectSpelling/>", "--type", "count=K"};
    const QByteArray spellings = "Text,count\nPARIS,500\nPARRIS,3\n";
    // CorrectSpelling's own figure: the pass goes through its groups from the last to the first,
    // and reports (size - index + 1) / size of the groups left. At index 0 PARRIS has merged
    // into PARIS and one group is left: (1 - 0 + 1) / 1 is 200 %.
    const QByteArray progress = "\r\033[KPass 1/1: 200.00 %\r\033[K";
    const struct
    {
        const char *what;
        unsigned short columns;
        QStringList args;
        QByteArray input, onATerminal, intoAPipe;
    } cases[] = {
        {"BagOfWord's warning on each row, in both passes",
         0,
         {"run", "<BagOfWord mode='2' language='lang' minCount='1'/>"},
         "id,lang,text\n1,xx,red apple\n2,xx,green apple\n3,yy,red pear\n",
         xx + yy + kept + "(this warning came 4 times) " + xx + "(this warning came 2 times) " + yy,
         xx + xx + yy + kept + xx + xx + yy},
        {"CorrectSpelling's progress", 0, correctSpelling, spellings,
         "\r\033[KCorrectSpelling: Starting computation of correction table" + progress + pass +
             "\n",
         "CorrectSpelling: Starting computation of correction table\n\nPass 1/1: 200.00 %\n" +
             pass + "\n"},
        {"CorrectSpelling's progress, 40 columns wide", 40, correctSpelling, spellings,
         "\r\033[KCorrectSpelling: Starting computation o" + progress + pass + "\n",
         "CorrectSpelling: Starting computation of correction table\n\nPass 1/1: 200.00 %\n" +
             pass + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OnATerminal terminal(c.columns);
        EXPECT_EQ(terminal.run(c.args, c.input).toStdString(), c.onATerminal.toStdString());
        EXPECT_EQ(terminal.exitCode(), 0);
        EXPECT_EQ(run(c.args, c.input).err.toStdString(), c.intoAPipe.toStdString());
    }
}

// A control character that the input holds is shown escaped in every message, so that the input
// sends the terminal no command: in the host's own message about a field, in what an action says
// of it and in a usage error, into a pipe and on a terminal alike. The host's own line control
// stays.
TEST(HostProgramTest, ControlCharactersOfTheInputReachNoTerminal)
{
    const struct
    {
        QStringList args;
        QByteArray input;
        int code;
        QByteArray message;
    } cases[] = {
        {{"run", "<PhoneticEncoding/>", "--type", "id=F"},
         "id,text\n\x1b[2J,a\n",
         1,
         "pelquora-host: <stdin>:2: column 'id' holds '\\x1b[2J', which is not a number\n"},
        {{"run", "<BagOfWord mode='2' language='lang' minCount='1'/>"},
         "id,lang,text\n1,\"\x1b]0;T\x07\",red apple\n",
         0,
         "Cannot initialize stemmer '\\x1b]0;T\\x07' with 'UTF_8' encoding."},
        {{"\x1b[2J"}, "", 2, "pelquora-host: '\\x1b[2J' is not a command\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const Result piped = run(c.args, c.input);
        EXPECT_EQ(piped.code, c.code);
        EXPECT_TRUE(piped.err.toUtf8().contains(c.message)) << piped.err.toStdString();
        EXPECT_FALSE(piped.err.contains(QRegularExpression("[\\x00-\\x08\\x0b-\\x1f\\x7f]")))
            << piped.err.toStdString();

        OnATerminal terminal;
        QByteArray shown = terminal.run(c.args, c.input);
        EXPECT_EQ(terminal.exitCode(), c.code);
        EXPECT_TRUE(shown.contains(c.message)) << shown.toStdString();
        shown.replace("\r\033[K", "");
        EXPECT_FALSE(shown.contains('\x1b') || shown.contains('\x07') || shown.contains('\r'))
            << shown.toStdString();
    }
}

// Past the first second the progress takes the line: the rows written so far when the input
// comes through a pipe, or the rows read while none has been written, as in BagOfWord's first
// pass. It is cleared at the end.
TEST(HostProgramTest, OnATerminalTheProgressShowsAfterASecond)
{
    const struct
    {
        QString action;
        QString log; // a pattern of the log's start
    } cases[] = {
        {"<PhoneticEncoding/>", "^(\r\033\\[KPhoneticEncoding: \\d+ rows)+\r\033\\[K$"},
        {"<BagOfWord mode='0' minCount='1'/>",
         "^(\r\033\\[KBagOfWord: [1-9]\\d* rows read)+\r\033\\[K"},
    };
    QByteArray rows;
    for (int i = 0; i < 1500; ++i)
        rows += QByteArray::number(i) + ",Smith\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        OnATerminal terminal;
        terminal.start({"run", c.action});
        terminal.send("id,text\n" + rows);
        waitUntilBlocked(terminal); // on more input, once it has read what it was sent
        QThread::msleep(1100);
        terminal.send(rows);
        terminal.closeWriteChannel();
        terminal.readUntil();
        ASSERT_TRUE(terminal.waitForFinished(60000));
        EXPECT_EQ(terminal.exitCode(), 0);
        const QString log = QString::fromUtf8(terminal.log);
        EXPECT_TRUE(QRegularExpression(c.log).match(log).hasMatch()) << terminal.log.toStdString();
    }
}

// Interrupted, the run clears its progress line before it says so.
TEST(HostProgramTest, OnATerminalAnInterruptionClearsTheProgress)
{
    QByteArray table = "Text,count\n";
    for (int i = 0; i < 20000; ++i)
        table += "NAME" + QByteArray::number(i * 7919 % 20000, 36) + ",1\n";
    OnATerminal terminal;
    terminal.start({"run", "<CorrectSpelling similarityType='0' similarityTreshold='0.3'/>",
                    "--type", "count=K"});
    terminal.send(table);
    terminal.closeWriteChannel();
    ASSERT_TRUE(terminal.readUntil("Pass 1/")) << terminal.log.toStdString();
    ::kill(pid_t(terminal.processId()), SIGINT);
    terminal.readUntil();
    ASSERT_TRUE(terminal.waitForFinished(60000));
    EXPECT_EQ(terminal.exitCode(), 130);
    const QByteArray end = terminal.log.mid(terminal.log.lastIndexOf("Pass 1/"));
    EXPECT_TRUE(
        QRegularExpression("^Pass 1/\\d+: +[0-9.]+ %\r\033\\[Kpelquora-host: interrupted\n$")
            .match(QString::fromUtf8(end))
            .hasMatch())
        << end.toStdString();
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

// A regular output file is replaced by a new one that keeps the old one's owner, group and
// mode, also a mode that forbids writing (to all but root), and also through a symbolic link,
// which stays a link; a hard link keeps the old content.
TEST(HostProgramTest, AReplacedOutputKeepsItsOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const uid_t nobody = getpwnam("nobody")->pw_uid;
    const gid_t users = getgrnam("users")->gr_gid, nogroup = getgrnam("nogroup")->gr_gid;
    const QByteArray table = "id,name\n1,Smith\n";
    const struct
    {
        const char *what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool throughLink;
    } cases[] = {
        {"another owner and group", nobody, users, 0664, false},
        {"read-only", nobody, nogroup, 0444, false},
        {"through a link", nobody, users, 0640, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("out.csv"), hardLink = dir.filePath("hard.csv");
        writeFile(file, "old\n");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        ASSERT_EQ(::link(name.constData(), QFile::encodeName(hardLink).constData()), 0);
        const QString output = c.throughLink ? dir.filePath("link.csv") : file;
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link("out.csv", output));
        }

        Result r = run({"run", "<PhoneticEncoding/>", "-o", output}, table);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QFile out(file), old(hardLink);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly) && old.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll().toStdString(), table.toStdString());
        EXPECT_EQ(old.readAll().toStdString(), "old\n");
        struct stat st;
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(QFileInfo(output).isSymLink(), c.throughLink);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  c.throughLink ? 3 : 2);
    }
}

} // namespace

namespace {

// A path that names a descriptor already open (/dev/stdout, /dev/fd/N, /proc/self/fd/N, and "-"
// for standard output) is written into where the descriptor stands: what the shell wrote into
// the file before and after the table stays around it.
TEST(HostProgramTest, WritesIntoTheDescriptorThatThePathNames)
{
    const QByteArray table = "id,name\n1,Smith\n";
    QTemporaryDir dir;
    writeFile(dir.filePath("in.csv"), table);
    const QString host = "\"$0\" run '<PhoneticEncoding/>' in.csv -o ";
    const struct
    {
        const char *what;
        QString script;
        QByteArray file; // out.csv at the end
        QString message; // empty: the run succeeds
    } cases[] = {
        {"standard output, appending",
         "echo PRE > out.csv; " + host + "/dev/stdout >> out.csv",
         "PRE\n" + table,
         {}},
        {"standard output, between the shell's lines",
         "{ echo HEAD; " + host + "/dev/fd/1; echo TAIL; } > out.csv",
         "HEAD\n" + table + "TAIL\n",
         {}},
        {"another descriptor",
         "echo PRE > out.csv; " + host + "/proc/self/fd/3 3>> out.csv",
         "PRE\n" + table,
         {}},
        {"'-'", "{ echo HEAD; " + host + "-; } > out.csv", "HEAD\n" + table, {}},
        {"a descriptor that is not open", host + "/dev/fd/7 > out.csv", "",
         "/dev/fd/7: Bad file descriptor"},
        {"a descriptor open for reading", host + "/dev/stdin < in.csv > out.csv", "",
         "/dev/stdin: Bad file descriptor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        const Result r = run(shell, {"-c", c.script, PELQUORA_HOST}, {}, "/bin/sh");
        const QString &err = r.err;
        EXPECT_EQ(r.code, c.message.isEmpty() ? 0 : 1) << err.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(err.toStdString(), ("pelquora-host: " + c.message + "\n").toStdString());
        }
        QFile out(dir.filePath("out.csv"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll().toStdString(), c.file.toStdString());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString(),
                  "in.csv out.csv");
    }
}

} // namespace
