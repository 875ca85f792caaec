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
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pty.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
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

// A script, what it prints, and the one message after "FILE:" with which it then fails (none
// when it succeeds); run by each in a table.
struct ScriptCase
{
    QByteArray program;
    std::string out;
    QString error;
};

void expectScripts(const QString &file, std::initializer_list<ScriptCase> cases)
{
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.program.left(200).toStdString());
        expectScript(file, c.program, c.out, c.error);
    }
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
        EXPECT_TRUE(r.out.contains("Examples, from the repository's root:")) << option;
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
        // An option of one value given two.
        {{"run", "<A/>", "-o", "a.csv", "--output", "b.csv"},
         "--output takes one FILE, not 'a.csv' and 'b.csv'"},
        {{"run", "<A/>", "--sorted-by", "id", "--sorted-by", "id", "--sorted-by", "name"},
         "--sorted-by takes one COLUMN[:TYPE], not 'id' and 'name'"},
        {{"run", "<A/>", "--pin1", "a.csv", "--pin1", "b.csv"},
         "--pin1 takes one FILE, not 'a.csv' and 'b.csv'"},
        {{"run", "<A/>", "--work-dir", "a", "--work-dir", "b"},
         "--work-dir takes one DIR, not 'a' and 'b'"},
        {{"edit", "<A/>", "--user-mode", "1", "--user-mode", "2"},
         "--user-mode takes one N, not '1' and '2'"},
        {{"run", "<A/>", "--type", "id=F", "--type", "n=K", "--type", "id=K"},
         "--type takes one type for a column, not F and K for 'id'"},
        // An empty argument is no file, nor standard input.
        {{"run", ""}, "'run' takes ACTION, not ''"},
        {{"run", "<A/>", ""}, "'run' takes INPUT, not ''"},
        {{"edit", "<A/>", ""}, "'edit' takes INPUT, not ''"},
        {{"script", ""}, "'script' takes FILE, not ''"},
        // An unknown option is named as written, but for an option's value and what follows '='.
        {{"run", "<A/>", "-platform", "offscreen"}, "Unknown option '-platform'."},
        {{"edit", "a.xml", "-o", "-platform", "-display", ":0"}, "Unknown option '-display'."},
        {{"run", "<A/>", "--nope", "-platform"}, "Unknown options: --nope, -platform."},
        {{"list", "---o"}, "Unknown option '---o'."},
        {{"list", "--nope=1"}, "Unknown option '--nope'."},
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
// abort. A wrong command line is a usage error all the same, and a file that cannot be read is
// named before any display is needed.
TEST(HostProgramTest, EditWithoutADisplayFails)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("-platform"), "<PhoneticEncoding/>");
    writeFile(dir.filePath("offscreen"), "name\nSmith\n");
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
         "pelquora-host: Unknown option '--no-such-option'.\n"},
        {{"--user-mode", "x", "edit", "<PhoneticEncoding/>"},
         2,
         "pelquora-host: --user-mode takes a number\n"},
        // Qt does not take the files after "--" for its own options.
        {{"edit", "--", "-platform", "offscreen"},
         1,
         "pelquora-host: 'edit' needs a display, and none could be opened\n"},
        {{"edit", "missing.xml"},
         1,
         "pelquora-host: missing.xml: No such file or directory; an action is given as a file "
         "that holds its XML element, or as the element itself, such as "
         "'<PhoneticEncoding><c>name</c></PhoneticEncoding>', and docs/help/ describes the "
         "settings of each\n"},
        {{"edit", "<PhoneticEncoding", "missing.csv"},
         1,
         "pelquora-host: the action: line 1, column 1: unclosed token\n"},
        {{"edit", "<PhoneticEncoding/>", "missing.csv"},
         1,
         "pelquora-host: missing.csv: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(withoutADisplay());
        p.setWorkingDirectory(dir.path());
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

// A display, or a platform, that is named but that Qt cannot open: the host says what Qt said of
// the cause, in one line.
TEST(HostProgramTest, EditOnADisplayThatCannotBeOpenedSaysWhy)
{
    const struct
    {
        const char *variable, *value;
        std::string err;
    } cases[] = {
        {"DISPLAY", ":32767",
         "pelquora-host: 'edit' cannot open its window: could not connect to display :32767; "
         "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.\n"},
        {"QT_QPA_PLATFORM", "nosuchplatform",
         "pelquora-host: 'edit' cannot open its window: Could not find the Qt platform plugin "
         "\"nosuchplatform\" in \"\"\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable);
        QProcess p;
        QProcessEnvironment environment = withoutADisplay();
        environment.insert(c.variable, c.value);
        p.setProcessEnvironment(environment);
        const Result r = run(p, {"edit", "<PhoneticEncoding/>"});
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.toStdString(), c.err);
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
        // One value given twice is one value.
        {{"run", "<PhoneticEncoding><c>name</c></PhoneticEncoding>", input, "-o", "edit",
          "--output", "edit", "--sorted-by", "name", "--sorted-by", "name"},
         0,
         {}},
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
    // Past the limit on a settings file or a script, by one byte; under a name that a message
    // holds as it is.
    const QString large = dir.filePath("large%1");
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
        {{"run", "<" + QString(100000, QLatin1Char('N')) + "/>"},
         "the action: unknown action '" + QString(40, QLatin1Char('N')) + "\u2026' (see"},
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
        {"a long encoding name, quoted in part",
         "<?xml version='1.0' encoding='" + QByteArray(5000, 'x') + "'?>" + element.toUtf8(),
         "the encoding '" + QString(40, 'x') + "\u2026' that it declares is not known"},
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

// A thrown value without text is named, as JSON writes it (an object without its properties);
// a text is quoted on one line.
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
        {"'why\\nnot'", "why\\nnot"}, // a thrown text is one line of the message
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.thrown.toStdString());
        expectScript(file, "print('ran');\nthrow " + c.thrown + ";\n", "ran\n", "2: " + c.message);
    }
}

// An uncaught exception is placed on the line of its throw, after exceptions that the script
// caught in code that eval, print or one of the engine's functions ran for it (a toString, a
// getter, a callback); code that eval runs fails on the line of the call.
TEST(HostProgramTest, AnExceptionIsPlacedOnTheLineOfItsThrow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("line.js");
    const QString typeError = ": TypeError: Result of expression 'null' [null] is not an object.";
    const QByteArray after = "\n\n\n";
    expectScripts(
        file,
        {
            {"try { eval('throw 1'); } catch (e) {}" + after + "null.y;\n", "", "4" + typeError},
            {"try { eval('throw 1'); } catch (e) {}" + after + "throw 4;\n", "", "4: 4"},
            {"try { print({toString: function () { throw 1; }}); } catch (e) {}" + after +
                 "throw 4;\n",
             "", "4: 4"},
            {"try { new DamerauLeven().similarity({toString: function () { throw 1; }}, 'a'); "
             "} catch (e) {}" +
                 after + "throw 4;\n",
             "", "4: 4"},
            {"try { String({toString: function () { throw 1; }}); } catch (e) {}" + after +
                 "null.y;\n",
             "", "4" + typeError},
            {"var o = {get g() { throw 1; }};\ntry { o.g; } catch (e) {}\n\nnull.y;\n", "",
             "4" + typeError},
            {"try { [1].map(function () { throw 1; }); } catch (e) {}" + after +
                 "throw new Error('x');\n",
             "", "4: Error: x"},
            {"print('ran');\n\neval('null.y');\n", "ran\n", "3" + typeError},
            // An object thrown again is placed where it was first thrown, a value where it is.
            {"try { throw new Error('x'); } catch (e) {" + after + "throw e; }\n", "",
             "1: Error: x"},
            {"try { throw 'x'; } catch (e) {" + after + "throw e; }\n", "", "4: x"},
        });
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

// A script too large for the engine to parse runs not at all, and is named so (the engine
// places the error on no line). The error of a regular expression literal, and "Expression too
// deep", come when the code is reached, after the lines before it have run.
TEST(HostProgramTest, WhatTheEngineCannotParseIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("large%1.js"); // a name that a message holds as it is
    const QString tooLarge = " too large for the script engine to parse (RangeError: Maximum call "
                             "stack size exceeded.)";
    expectScripts(file,
                  {
                      {"print('ran');\nvar a = [" + QByteArray("1,").repeated(700000) + "1];\n", "",
                       tooLarge},
                      {"print('ran');\nvar s = " + QByteArray("'a' + ").repeated(600000) + "'a';\n",
                       "", tooLarge},
                      {"print('ran');\nvar r = /(/;\n", "ran\n",
                       "2: SyntaxError: Invalid regular expression: missing )"},
                      {"print('ran');\nvar x = " + QByteArray(5000, '!') + "1;\n", "ran\n",
                       "2: SyntaxError: Expression too deep"},
                  });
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

// print writes its arguments as one line of UTF-8, a lone surrogate as U+FFFD, a pair whole
// wherever the line is cut into pieces; an argument whose conversion throws makes the call
// print nothing, and the exception goes on.
TEST(HostProgramTest, PrintWritesWholeLinesOrNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("print.js");
    const QByteArray thrower = "var o = {toString: function () { throw new Error('boom'); }};\n";
    const QByteArray pairAtAPiecesEnd =
        "var t = ''; for (var i = 0; i < 4095; ++i) t += 'a';\nprint(t + '\\uD83D\\uDE00');\n";
    const struct
    {
        QByteArray program;
        std::string out;
        QString error; // after "FILE:"
    } cases[] = {
        {"print('\\uD800', 'x\\uDC00y', '\\uDE00\\uD83D', '\\uD83D\\uDE00');\n",
         "\xEF\xBF\xBD x\xEF\xBF\xBDy \xEF\xBF\xBD\xEF\xBF\xBD \xF0\x9F\x98\x80\n", ""},
        {pairAtAPiecesEnd, std::string(4095, 'a') + "\xF0\x9F\x98\x80\n", ""},
        {thrower + "print('a', o, 'b');\nprint('not reached');\n", "", "1: Error: boom"},
        {thrower + "try { print('a', o); } catch (e) { print('caught', e.message); }\n",
         "caught boom\n", ""},
        {"var o = {toString: function () { print(o); return 'o'; }};\nprint('a', o);\n", "",
         "1: RangeError: Maximum call stack size exceeded."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        expectScript(file, c.program, c.out, c.error);
    }
}

// The engine keeps some bytes of the calls of native functions until the end; under the leak
// checker, a script that makes thousands of them ends as cleanly as any.
TEST(HostProgramTest, AScriptOfManyNativeCallsEndsCleanly)
{
    QTemporaryDir dir;
    expectScript(dir.filePath("calls.js"),
                 "var d = new DamerauLeven(), sum = 0;\n"
                 "for (var i = 0; i < 5000; ++i)\n"
                 "    sum += d.similarity('abc', 'abd');\n"
                 "print(sum);\n",
                 "3750\n");
}

// The engine would drop a U+FEFF from the code that eval and Function are given too, and running
// the functions after it can crash it: such code is a SyntaxError, which a script may catch. What
// they are given otherwise runs as before: a direct eval in the scope of the code that calls it.
TEST(HostProgramTest, CodeGivenToEvalOrFunctionIsCheckedAsAScriptIs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("eval.js");
    const QString refused = ": SyntaxError: the code holds a U+FEFF, which the script engine "
                            "drops; write \\uFEFF in its strings or leave it out";
    const QByteArray marks = "var b = ''; for (var i = 0; i < 10; ++i) b += '\\uFEFF';\n";
    expectScripts(
        file,
        {
            {marks +
                 "eval(b + 'function f() { return 1; }\\n' + b + 'function g(a, b) { return a + "
                 "b; }\\n');\nprint(g(1, 2));\n",
             "", "2" + refused},
            {marks + "var h = new Function('a', b + 'var q = function (x) { return x; };\\n' + b + "
                     "'return q(a);');\nprint(h(1));\n",
             "", "2" + refused},
            {"print(1);\n(function () {}).constructor('\\uFEFFreturn 1;');\n", "1\n",
             "2" + refused},
            {"try { eval('1\\uFEFF'); } catch (e) { print(e.name); }\n", "SyntaxError\n", ""},
            {"function f() { var x = 1; eval('var y = x + 1; x = 5'); return [x, y, eval('x + "
             "y')]; }\n"
             "function g() { var e = eval, x = 2; return e('typeof x'); }\n"
             "function h() { var x = 1; return (function () { return eval('x'); })(); }\n"
             "function w() { with ({z: 3}) { return eval('z'); } }\n"
             "function c() { try { throw 4; } catch (k) { return eval('k'); } }\n"
             "var o = { m: function () { return eval('this') === this; } };\n"
             "print(f(), g(), h(), w(), c(), o.m());\n",
             "5,2,7 undefined 1 3 4 true\n", ""},
            // The built-ins that eval calls are the engine's, whatever the script has made of
            // their names.
            {"JSON = EvalError = null;\n"
             "eval('var declared = 7; function made() { return 8; }');\n"
             "['var fromMap = 9'].map(eval);\n"
             "print(declared, made(), fromMap, eval(10), eval('11;;'), eval('[12, [13]]')[1][0]);\n"
             "try { ({e: eval}).e('1'); } catch (e) { print(e.name); }\n",
             "7 8 9 10 11 13\nEvalError\n", ""},
            {"print(new Function('a', 'b', 'return a + b')(1, 2), Function('return 3')(),\n"
             "      (function () {}).constructor === Function, function () {} instanceof "
             "Function);\n",
             "3 3 true true\n", ""},
        });
    // Called where the stack is used up, and given an array in JSON, which the engine reads as
    // data, of any length.
    expectScripts(
        file,
        {
            {"function s(n) {\n"
             "    try { return s(n + 1) + eval('n'); } catch (e) { return eval('n'); }\n"
             "}\n"
             "s(0);\n",
             "", "2: RangeError: Maximum call stack size exceeded."},
            {"print(eval(' [' + Array(700000).join('0, ') + '0]').length);\n", "700000\n", ""},
        });
}

// A script is UTF-8 text: a NUL, bytes that are not UTF-8 and the mark of another encoding are
// refused where they stand, the bytes by line and character, the first one of the line 1. Text
// in another encoding without its mark is named by the NUL bytes of its ASCII.
TEST(HostProgramTest, AScriptThatIsNotUtf8TextIsRefusedWhereItStands)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("text%1.js"); // a name that a message holds as it is
    const QString nul = ": a NUL, which is no text; write \\0 in a string or leave it out";
    const QString notUtf8 = ": not valid UTF-8";
    const QString mark = ": begins with the byte-order mark of %1, but a script is read as UTF-8";
    const QString unmarked = ": looks like %1 without a byte-order mark, but a script is read as "
                             "UTF-8";
    expectScripts(
        file,
        {
            {"print(1);\n" + QByteArray(1, '\0') + "\nprint(2);\n", "", "2" + nul},
            {"print(1);\n// a " + QByteArray(1, '\0') + " b\nprint(2);\n", "", "2" + nul},
            {"print('caf\xE9');\n", "", "1:11" + notUtf8},                  // Latin-1
            {"print(1);\r\nprint('\xED\xA0\x80');\n", "", "2:8" + notUtf8}, // a surrogate
            {"print('\xED\xA0\xBD\xED\xB8\x80');\n", "", "1:8" + notUtf8},  // CESU-8
            {"print('a\xC0\xAF"
             "b');\n",
             "", "1:9" + notUtf8},                     // overlong '/'
            {"print(1)\xE2\x82", "", "1:9" + notUtf8}, // cut short
            // Lines end as the engine ends them, and a character past U+FFFF is one.
            {"1\r2\xE2\x80\xA8\xF0\x9F\x98\x80x\xFF", "", "3:3" + notUtf8},
            {QByteArray("\xFF\xFEp\0", 4), "", "1" + mark.arg("UTF-16LE")},
            {QByteArray("\xFE\xFF\0p", 4), "", "1" + mark.arg("UTF-16BE")},
            {QByteArray("\xFF\xFE\0\0p\0\0\0", 8), "", "1" + mark.arg("UTF-32LE")},
            {QByteArray("\0\0\xFE\xFF\0\0\0p", 8), "", "1" + mark.arg("UTF-32BE")},
            {QByteArray("p\0r\0i\0", 6), "", "1" + unmarked.arg("UTF-16")},
            {QByteArray("\0p\0r\0i", 6), "", "1" + unmarked.arg("UTF-16")},
            {QByteArray("p\0\0\0r\0\0\0", 8), "", "1" + unmarked.arg("UTF-32")},
            {"\xEF\xBB\xBFprint('ok\xC3\xA9', '\xF0\x9F\x98\x80'.length);\n", "ok\xC3\xA9 2\n", ""},
        });
}

// "-" is standard input, read as a file is, to the same bound, and named "<stdin>".
TEST(HostProgramTest, AScriptIsReadFromStandardInputAsADash)
{
    const struct
    {
        QByteArray input;
        std::string out;
        QString err;
    } cases[] = {
        {"print(1);\nnull.x;\n", "1\n",
         "pelquora-host: <stdin>:2: TypeError: Result of expression 'null' [null] is not an "
         "object.\n"},
        {"print('\xFF');\n", "", "pelquora-host: <stdin>:1:8: not valid UTF-8\n"},
        {QByteArray((qint64(64) << 20) + 1, ' '), "",
         "pelquora-host: <stdin>: larger than the limit of 64 MiB\n"},
    };
    for (const auto &c : cases) {
        const Result r = run({"script", "-"}, c.input);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out.toStdString(), c.out);
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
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
    // A long value or name is quoted in part, cut where a character begins.
    QTemporaryDir dir;
    const QString settings = writeFile(
        dir.filePath("long.xml"),
        "<PhoneticEncoding outputAlt='" + QByteArray(1 << 20, 'x') + "' " + QByteArray(3000, 'a') +
            "='1' maxLength='" + QByteArray(39, '4') + "\xc3\xa9'><c>name</c></PhoneticEncoding>");
    r = run({"run", settings}, "name\nSmith\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "PhoneticEncoding: outputAlt='" + std::string(40, 'x') +
                                       "\u2026' is not a flag (1 or 0); 0 is used\n"
                                       "PhoneticEncoding: '" +
                                       std::string(40, 'a') +
                                       "\u2026' is not one of its settings; it is ignored\n"
                                       "PhoneticEncoding: maxLength='" +
                                       std::string(39, '4') +
                                       "\u2026' is not a whole number; 8 is used\n");
    // The element as saved, and the common attribute of every action, are read in full.
    r = run(
        {"run", "<PhoneticEncoding version='2.08' maxLength='4'><c>name</c></PhoneticEncoding>"},
        "name\nSmith\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
}

// A value outside the items or the range that its setting's help page gives is told, with what
// the action does with it; the run goes on so, as it does with the value that it acts as, or as
// the warning says.
TEST(HostProgramTest, ValuesOutsideTheirSettingsRangeAreWarnedOf)
{
    QTemporaryDir dir;
    const QString phrases = writeFile(dir.filePath("phrases.csv"), "phrase\nnew-york\n");
    const QByteArray spellings = "Text,count\nPARIS,5120\nPARRIS,12\nLONDON,4410\nLONDN,8\n";
    const QByteArray duplicated = "Text,count\nPARIS,5120\nPARRIS,12\nPARIS,3\n";
    const QByteArray names = "id,name\n1,Catherine\n2,Schmidt\n";
    const QByteArray words = "id,text\n1,new-york rocks\n2,the new-york times\n";
    const QByteArray nothingMerged = "VariableName,Before,After,Count,Similarity\n";
    const QStringList counts = {"--type", "count=K"};
    const struct
    {
        QString element;
        QByteArray input;
        QStringList options;
        std::string warning;
        QString actsAs = {};   // runs as this element does
        QByteArray table = {}; // else writes this table
        int code = 0;
    } cases[] = {
        {"<CorrectSpelling similarityType='3' similarityTreshold='0'/>",
         spellings,
         counts,
         "similarityType='3' is not one of 0, 1 and 2; every pair scores 0",
         {},
         nothingMerged + "Text,PARRIS,LONDON,4430,0\nText,LONDN,LONDON,4430,0\n"},
        {"<CorrectSpelling duplicateAction='3'/>", duplicated, counts,
         "duplicateAction='3' is not one of 0, 1 and 2; it acts as 0",
         "<CorrectSpelling duplicateAction='0'/>"},
        {"<CorrectSpelling similarityTreshold='NaN'/>",
         spellings,
         counts,
         "similarityTreshold='NaN' is not from 0 to 1; nothing is merged",
         {},
         nothingMerged},
        {"<CorrectSpelling similarityTreshold='inf'/>",
         spellings,
         counts,
         "similarityTreshold='inf' is not from 0 to 1; nothing is merged",
         {},
         nothingMerged},
        {"<CorrectSpelling similarityTreshold='1.5'/>",
         spellings,
         counts,
         "similarityTreshold='1.5' is not from 0 to 1; nothing is merged",
         {},
         nothingMerged},
        {"<CorrectSpelling similarityTreshold='-1'/>", spellings, counts,
         "similarityTreshold='-1' is not from 0 to 1; it acts as 0",
         "<CorrectSpelling similarityTreshold='0'/>"},
        {"<CorrectSpelling maxIter='0' minRegroup='1'/>", spellings, counts,
         "maxIter='0' is below 1; it acts as 1", "<CorrectSpelling maxIter='1' minRegroup='1'/>"},
        {"<CorrectSpelling minRegroup='-5' maxIter='3'/>", spellings, counts,
         "minRegroup='-5' is below 1; it acts as 1",
         "<CorrectSpelling minRegroup='1' maxIter='3'/>"},
        {"<CorrectSpelling toCapitalLetters='false'/>", spellings, counts,
         "toCapitalLetters='false' is not a flag (1 or 0); it acts as 0",
         "<CorrectSpelling toCapitalLetters='0'/>"},
        {"<Transliterate err='4'><c>name</c></Transliterate>",
         "id,name\n1,\xf0\x9f\x98\x80 \xc3\xa9\n",
         {},
         "err='4' is not one of 0, 1, 2 and 3; it acts as 3",
         "<Transliterate err='3'><c>name</c></Transliterate>"},
        {"<Transliterate err='-1'><c>name</c></Transliterate>",
         "id,name\n1,\xf0\x9f\x98\x80\n",
         {},
         "err='-1' is not one of 0, 1, 2 and 3; it acts as 3",
         "<Transliterate err='3'><c>name</c></Transliterate>"},
        {"<BagOfWord mode='3' minCount='1'/>",
         words,
         {},
         "mode='3' is not one of 0, 1 and 2; it acts as 0",
         "<BagOfWord mode='0' minCount='1'/>"},
        {"<BagOfWord minCount='0'/>",
         words,
         {},
         "minCount='0' is below 1; it acts as 1",
         "<BagOfWord minCount='1'/>"},
        {"<BagOfWord minCount='1' maxWordLen='0'/>",
         words,
         {"--pin1", phrases},
         "maxWordLen='0' is below 1; no word is counted, but with a phrase list those cut from "
         "text with breaks in it",
         {},
         "id,text,T_new-york\n1,new-york rocks,1\n2,the new-york times,1\n"},
        {"<BagOfWord minCount='1' maxWordLen='-1'/>",
         words,
         {},
         "maxWordLen='-1' is below 1; no word is counted, but with a phrase list those cut from "
         "text with breaks in it",
         {},
         "",
         1},
        {"<BagOfWord tfidf='-1' minCount='1'/>",
         words,
         {},
         "tfidf='-1' is not a flag (1 or 0); it acts as 1",
         "<BagOfWord tfidf='1' minCount='1'/>"},
        {"<PhoneticEncoding maxLength='0'><c>name</c></PhoneticEncoding>",
         names,
         {},
         "maxLength='0' is below 1; it acts as 1",
         "<PhoneticEncoding maxLength='1'><c>name</c></PhoneticEncoding>"},
        {"<PhoneticEncoding outputAlt='2'><c>name</c></PhoneticEncoding>",
         names,
         {},
         "outputAlt='2' is not a flag (1 or 0); it acts as 1",
         "<PhoneticEncoding outputAlt='1'><c>name</c></PhoneticEncoding>"},
        {"<PhoneticEncoding outputAlt='true'><c>name</c></PhoneticEncoding>",
         names,
         {},
         "outputAlt='true' is not a flag (1 or 0); it acts as 1",
         "<PhoneticEncoding outputAlt='1'><c>name</c></PhoneticEncoding>"},
        {"<DetectLang isHTML='2' httpLanguage='' tldhint='' langTag=''/>",
         "text\n<p>Le chat est sur la table</p>\n",
         {},
         "isHTML='2' is not a flag (1 or 0); it acts as 1",
         "<DetectLang isHTML='1' httpLanguage='' tldhint='' langTag=''/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element.toStdString());
        const Result r = run(QStringList{"run", c.element} + c.options, c.input);
        const QString type = c.element.mid(1, c.element.indexOf(' ') - 1);
        EXPECT_TRUE(r.err.split('\n').contains(type + ": " + QString::fromStdString(c.warning)))
            << r.err.toStdString();
        if (c.actsAs.isEmpty()) {
            EXPECT_EQ(r.code, c.code) << r.err.toStdString();
            EXPECT_EQ(r.out.toStdString(), c.table.toStdString());
            continue;
        }
        const Result as = run(QStringList{"run", c.actsAs} + c.options, c.input);
        EXPECT_FALSE(as.err.contains(" is not ")) << as.err.toStdString();
        EXPECT_EQ(r.code, as.code) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), as.out.toStdString());
    }
}

// A U+FEFF is a character wherever it is not the mark at the start of a file: in a cell, in the
// first column's name after the table's mark, in a setting's value and text, and in the warning
// or the error that quotes them.
TEST(HostProgramTest, TheCharacterUFeffIsKeptWhereItIsText)
{
    const QByteArray mark = "\xef\xbb\xbf";
    const struct
    {
        QString action;
        QByteArray input, table;
        std::string err;
    } cases[] = {
        {"<PhoneticEncoding><c>name</c></PhoneticEncoding>",
         "name,x\n" + mark + "Smith," + mark + "\n",
         "name,x,name_metaphone3\n" + mark + "Smith," + mark + ",SM0\n", ""},
        {"<PhoneticEncoding><c>\uFEFFname</c></PhoneticEncoding>", mark + mark + "name\nSmith\n",
         mark + "name," + mark + "name_metaphone3\nSmith,SM0\n", ""},
        {"<Transliterate prefix='\uFEFFX'><c>name</c></Transliterate>", "name\nab\n",
         "name," + mark + "Xname\nab,ab\n", ""},
        {"<PhoneticEncoding maxLength='\uFEFF4'><c>name</c></PhoneticEncoding>", "name\nab\n",
         "name,name_metaphone3\nab,AP\n",
         "PhoneticEncoding: maxLength='\\uFEFF4' is not a whole number; 8 is used\n"},
        {"<PhoneticEncoding><c>\uFEFFname</c></PhoneticEncoding>", "name\nab\n", "",
         "ERROR: column '\\uFEFFname' not found.\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        QTemporaryDir dir;
        const QString out = dir.filePath("out.csv");
        const Result r = run({"run", c.action, "-o", out}, c.input);
        EXPECT_EQ(r.code, c.table.isEmpty() ? 1 : 0);
        EXPECT_EQ(r.err.toStdString(), c.err);
        QFile written(out);
        written.open(QIODevice::ReadOnly);
        EXPECT_EQ(written.readAll().toStdString(), c.table.toStdString());
    }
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
         "column 'na\\uFEFFme' not found"},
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

// Merged duplicates count every row of their run, read as 32-bit integers or as doubles; a sum
// past 32 bits is held at the limit, and the log says so.
TEST(HostProgramTest, MergedDuplicatesCountEveryRow)
{
    const QString held = "CorrectSpelling: a count beyond 32 bits is held at +/-2147483647\n";
    const struct
    {
        const char *type;
        QByteArray rows;
        QString out;
        bool held;
    } cases[] = {
        {"count=K", "word,5\nword,7\nword,9\nFrance,500\nFRANCE,40\nfrance,3\n",
         "Text,FRANCE,FRANCE,543,1\nText,WORD,WORD,21,1\n", false},
        {"count=F", "word,5.5\nword,7\nword,9.9\n", "Text,WORD,WORD,21,1\n", false},
        {"count=F", "x,2000000000\nx,200000000\nx,-1e9\n", "Text,X,X,1200000000,1\n", false},
        {"count=K", "x,2147483647\nx,1\n", "Text,X,X,2147483647,1\n", true},
        {"count=F", "x,1.5e9\nx,1.5e9\n", "Text,X,X,2147483647,1\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        Result r =
            run({"run", "<CorrectSpelling duplicateAction='2' lowCount='0'/>", "--type", c.type},
                "Text,count\n" + c.rows);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(),
                  ("VariableName,Before,After,Count,Similarity\n" + c.out).toStdString());
        EXPECT_EQ(r.err.count(held), c.held ? 1 : 0) << r.err.toStdString();
    }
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
// Two values made to share a fingerprint under a hash without a key are two values.
TEST(HostProgramTest, ASortedColumnMustKeepEachValueTogether)
{
    const QByteArray sharedFingerprint = "d9e\\mj;5AMU3+6/5,PARIS,500\nd9e\\mj;5AMU3+6/5,PARIIS,1\n"
                                         "ZZ,BERLIN,7\nAA,LONDON,3\n"
                                         "Str8mxv:>2*LTIPJ,PARIS,500\nStr8mxv:>2*LTIPJ,PARISS,1\n";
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
        {sharedFingerprint, {"p"}, 0, {}},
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

// A column that a language hint names by default is missing: the host says which settings
// name such columns, and how to empty them. A column that the element names, or the text
// column, gets the action's message alone.
TEST(HostProgramTest, AMissingHintColumnIsExplained)
{
    const QString hint =
        "pelquora-host: the three hint settings, httpLanguage, tldhint and langTag, name columns "
        "that the table must have ('content-language', 'tld-hint' and 'langTag' when they are "
        "left out); a table without them needs them emptied, as in "
        "<DetectLang httpLanguage='' tldhint='' langTag=''/>\n";
    const struct
    {
        QString action;
        QByteArray table;
        QString message; // the action's own
        bool hinted;
    } cases[] = {
        {"<DetectLang/>", "id,text\n1,hello\n", "content-language", true},
        {"<DetectLang httpLanguage='' langTag=''/>", "id,text\n1,hello\n", "tld-hint", true},
        {"<DetectLang/>", "id,text,content-language,tld-hint\n1,hello,en,uk\n", "langTag", true},
        {"<DetectLang/>", "id,body\n1,hello\n", "text", false},
        {"<DetectLang httpLanguage='lang'/>", "id,text\n1,hello\n", "lang", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        Result r = run({"run", c.action}, c.table);
        EXPECT_EQ(r.code, 1);
        const QString expected =
            QStringLiteral("Cannot find column '%1' on pin 0.\n").arg(c.message) +
            (c.hinted ? hint : QString());
        EXPECT_EQ(r.err.toStdString(), expected.toStdString());
        EXPECT_EQ(r.out.toStdString(), "");
    }
    // Emptied, they let the run through.
    Result r = run({"run", "<DetectLang httpLanguage='' tldhint='' langTag=''/>"},
                   "id,text\n1,hello world\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), "");
}

} // namespace

namespace {

// The program with its standard error on a terminal: a pseudo-terminal whose other side the
// test reads, raw so that the bytes come as written, and `columns` wide (0: it does not say).
// With `tableToo`, its standard output is on the same terminal.
class OnATerminal : public QProcess
{
public:
    int master = -1, slave = -1;
    bool tableToo = false;
    QByteArray log; // what has been read from the terminal

    explicit OnATerminal(unsigned short columns = 0, bool tableToo = false) : tableToo(tableToo)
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

    // A run whose input comes in two parts, the second once the program has waited for it for
    // more than a second.
    void runPastASecond(const QStringList &args, const QByteArray &first, const QByteArray &second)
    {
        start(args);
        send(first);
        waitUntilBlocked(*this); // on more input, once it has read what it was sent
        QThread::msleep(1100);
        send(second);
        closeWriteChannel();
        readUntil();
        EXPECT_TRUE(waitForFinished(60000));
    }

protected:
    void setupChildProcess() override
    {
        dup2(slave, STDERR_FILENO);
        if (tableToo)
            dup2(slave, STDOUT_FILENO);
    }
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

// What a message quotes of the input stays on its line and reads in its order: a line end in a
// file's name, a column's, a value or a setting is written \n, and a character that would turn
// the text around, hide a part of it or seem to end its line is shown by its code. The message's
// own lines stay.
TEST(HostProgramTest, LineEndsAndFormatCharactersOfTheInputAreShownByTheirCodes)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("bad\n\u2066.xml"), "<Nope/>");
    const struct
    {
        QStringList args;
        QByteArray input;
        int code;
        std::string err;
    } cases[] = {
        {{"run", "<PhoneticEncoding/>", "no\nsuch.csv"},
         "",
         1,
         "pelquora-host: no\\nsuch.csv: No such file or directory\n"},
        {{"run", "bad\n\u2066.xml"},
         "",
         1,
         "pelquora-host: bad\\n\\u2066.xml: unknown action 'Nope' (see 'pelquora-host list')\n"},
        {{"run", "<PhoneticEncoding/>", "--type", "a\nb=F"},
         "\"a\nb\",x\nz,1\n",
         1,
         "pelquora-host: <stdin>:3: column 'a\\nb' holds 'z', which is not a number\n"},
        {{"run", "<PhoneticEncoding/>", "--type", "a=F"},
         "a\n\uFEFF1\u2028\u202E2\u200B\u2066\n",
         1,
         "pelquora-host: <stdin>:2: column 'a' holds '\\uFEFF1\\u2028\\u202E2\\u200B\\u2066', "
         "which is not a number\n"},
        {{"run", "<PhoneticEncoding maxLength='4&#10;&#x2029;x'><c>a&#10;b</c></PhoneticEncoding>"},
         "a\n1\n",
         1,
         "PhoneticEncoding: maxLength='4\\n\\u2029x' is not a whole number; 8 is used\n"
         "ERROR: column 'a\\nb' not found.\n\n"},
        {{"run", "<PhoneticEncoding/>", "--type", "a\nb"},
         "",
         2,
         "pelquora-host: --type takes COLUMN=F or COLUMN=K, not 'a\\nb'\n"
         "Try 'pelquora-host --help'.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        const Result r = run(p, c.args, c.input);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.toStdString(), c.err);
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
        terminal.runPastASecond({"run", c.action}, "id,text\n" + rows, rows);
        EXPECT_EQ(terminal.exitCode(), 0);
        const QString log = QString::fromUtf8(terminal.log);
        EXPECT_TRUE(QRegularExpression(c.log).match(log).hasMatch()) << terminal.log.toStdString();
    }
}

// When the table goes to the same terminal, its rows are the progress: no line is written that
// the next one would replace, since it would land inside a row and wipe its start. Information
// and warnings come as whole lines.
TEST(HostProgramTest, OnATerminalThatShowsTheTableNoProgressIsShown)
{
    QByteArray rows;
    for (int i = 0; i < 1500; ++i)
        rows += QByteArray::number(i) + ",Smith\n";
    OnATerminal terminal(0, true);
    terminal.runPastASecond(
        {"run", "<PhoneticEncoding maxLength='x'><c>text</c></PhoneticEncoding>"},
        "id,text\n" + rows, rows);
    EXPECT_EQ(terminal.exitCode(), 0);
    QByteArray table = "id,text,text_metaphone3\n" + rows + rows;
    table.replace(",Smith\n", ",Smith,SM0\n");
    EXPECT_TRUE(terminal.log ==
                "PhoneticEncoding: maxLength='x' is not a whole number; 8 is used\n" + table)
        << terminal.log.left(200).toStdString();

    OnATerminal both(0, true);
    const QByteArray shown = both.run({"run", "<CorrectSpelling/>", "--type", "count=K"},
                                      "Text,count\nPARIS,500\nPARRIS,3\n");
    EXPECT_EQ(both.exitCode(), 0);
    EXPECT_TRUE(shown.startsWith("CorrectSpelling: Starting computation of correction table\n"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains('\r') || shown.contains('\x1b')) << shown.toStdString();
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

// A line of an action's message that would take more than 400 bytes is cut where a character,
// or the code of an escaped one, begins, and the log says how many bytes of the line, as shown,
// it left out; what the message quotes of a line end is part of its line. DetectLang's message
// puts the column's name between 20 bytes and 11: "Cannot find column '" and "' on pin 0.".
TEST(HostProgramTest, ALongLineOfAnActionsMessageIsCutWhereACharacterBegins)
{
    const QString more = QStringLiteral("\u2026 (%1 more bytes)");
    const struct
    {
        QString column; // as the element gives it
        QString shown;  // the column's part of the line, and what is left out
    } cases[] = {
        {QString(369, 'a'), QString(369, 'a') + "' on pin 0."}, // 400 bytes, whole
        {QString(370, 'a'), QString(370, 'a') + "' on pin 0\u2026 (1 more byte)"},
        {QString(379, 'a') + "\u00e9", QString(379, 'a') + more.arg(13)},
        {QString(377, 'a') + "\U0001F600", QString(377, 'a') + more.arg(15)},
        // an escaped character's code is cut whole, or kept whole
        {QString(377, 'a') + "&#x85;", QString(377, 'a') + more.arg(15)},
        {QString(376, 'a') + "&#x202E;", QString(376, 'a') + more.arg(17)},
        {QString(373, 'a') + "&#x202E;", QString(373, 'a') + "\\u202E'" + more.arg(10)},
        {QString(378, 'a') + "&#10;", QString(378, 'a') + "\\n" + more.arg(11)},
        {QString(500000, QChar(0xE9)), QString(190, QChar(0xE9)) + more.arg(999631)},
    };
    // An argument may not be so long: the element is a file's.
    QTemporaryDir dir;
    const QString settings = dir.filePath("detect.xml");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.left(400).toStdString());
        writeFile(settings,
                  ("<DetectLang httpLanguage='' tldhint='' langTag='' col='" + c.column + "'/>")
                      .toUtf8());
        const Result r = run({"run", settings}, "text\nhello\n");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.left(1000).toStdString(),
                  ("Cannot find column '" + c.shown + "\n").toStdString());
    }

    // Each line of a message is cut on its own: PhoneticEncoding's ends in a line of its own.
    Result r =
        run({"run", "<PhoneticEncoding><c>" + QString(1000, 'b') + "</c></PhoneticEncoding>"},
            "a\n1\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.toStdString(),
              ("ERROR: column '" + QString(385, 'b') + more.arg(627) + "\n\n").toStdString());

    // A warning that comes again is shown cut each time into a pipe, and on a terminal once, and
    // counted as one message at the end: Transliterate warns of each column listed that is a
    // number's.
    const QString name(1000, 'n');
    const QStringList args = {
        "run", "<Transliterate><c>" + name + "</c><c>" + name + "</c></Transliterate>", "--type",
        name + "=F"};
    const QByteArray table = name.toUtf8() + ",b\n1,x\n";
    const QByteArray warning =
        "Warning: Column '" + QByteArray(383, 'n') + more.arg(666).toUtf8() + "\n";
    r = run(args, table);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.toStdString(), (warning + warning).toStdString());
    OnATerminal terminal;
    EXPECT_EQ(terminal.run(args, table).toStdString(),
              (warning + "(this warning came 2 times) " + warning).toStdString());
    EXPECT_EQ(terminal.exitCode(), 0);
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

// Runs `command` in the shell, in `folder`; whether it succeeded.
bool shell(const QString &folder, const QString &command)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start("sh", {"-c", command});
    return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A replaced output keeps, beside its owner, group and mode, its extended attributes and its
// access control list, also a capability and a set-user-ID bit that the writes clear; a
// folder's default list is not given to a file that had none. Another user's file that anyone
// may write becomes this user's, as access stays the same. Where the new file could not keep
// the old one's attributes or access, or could not take its place, the run is refused before it
// begins (the table's third line would fail it), the file untouched and nothing left beside it:
// an attribute that the user may not set, a user who may write another's file through its list
// alone, the user's own file in a group not the user's that grants other bits than the rest
// get, another user's file in a sticky folder, a folder that cannot be written. A name of 255
// bytes is replaced too.
TEST(HostProgramTest, AReplacedOutputKeepsItsAttributesOrIsRefusedBeforeTheRun)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    const QStringList asNobody{"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               PELQUORA_HOST};
    const bool nobodyRuns = shell(".", "command -v setpriv") &&
                            run(asNobody + QStringList{"list"}, {}, "setpriv").code == 0;
    const uid_t nobody = getpwnam("nobody")->pw_uid;
    const gid_t nogroup = getgrnam("nogroup")->gr_gid;
    // Version 2, effective, and CAP_NET_RAW permitted.
    const std::string capability("\x01\0\0\x02\0\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    const QByteArray table = "id,name\n1,Smith\n";
    const struct
    {
        const char *what;
        QString setup; // in the folder of out.csv, as root
        std::map<std::string, std::string> attributes;
        bool asNobody;
        QString refusal; // empty: the run succeeds
        QString name;
    } cases[] = {
        {"a list, an attribute and a capability",
         "chmod 600 out.csv && setfacl -m u:nobody:r out.csv",
         {{"user.origin", "survey"}, {"security.capability", capability}},
         false,
         {},
         "out.csv"},
        {"a folder's default list",
         "setfacl -d -m u:nobody:rw . && setfacl -b out.csv && chmod 640 out.csv",
         {},
         false,
         {},
         "out.csv"},
        {"a set-user-ID bit",
         "chown nobody:nogroup . out.csv && chmod 4754 out.csv",
         {},
         true,
         {},
         "out.csv"},
        {"another's file that anyone may write",
         "chmod 777 . && chmod 666 out.csv",
         {},
         true,
         {},
         "out.csv"},
        {"a name of 255 bytes", "", {}, false, {}, QString(251, 'n') + ".csv"},
        {"another's file written through its list",
         "chmod 777 . && chmod 600 out.csv && setfacl -m u:nobody:rw out.csv",
         {},
         true,
         "its owner cannot be kept, and a file of this user's would change who may read or write "
         "it",
         "out.csv"},
        {"a capability that the user may not give",
         "chown nobody:nogroup . out.csv",
         {{"security.capability", capability}},
         true,
         "the extended attribute security.capability cannot be kept (Operation not permitted)",
         "out.csv"},
        {"another's file in a sticky folder",
         "chmod 1777 . && chmod 666 out.csv",
         {},
         true,
         "the folder %1 has the sticky bit, by which only the file's owner may replace it",
         "out.csv"},
        {"the user's file of another group",
         "chown nobody . out.csv && chmod 640 out.csv",
         {},
         true,
         "its group cannot be kept, and a file of this user's group would change who may read or "
         "write it",
         "out.csv"},
        {"a folder that cannot be written",
         "chmod 755 . && chmod 666 out.csv",
         {},
         true,
         "the folder %1 cannot be written (Permission denied)",
         "out.csv"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner |
                                                      QFileDevice::ExeOther));
    writeFile(dir.filePath("probe"), "");
    const bool lists = shell(dir.path(), "setfacl -m u:nobody:r probe");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!lists && c.setup.contains("setfacl"))
            continue; // the file system keeps no access control lists
        if (c.asNobody && !nobodyRuns)
            continue; // no setpriv, or the build's folder is closed to other users
        const QString folder = dir.filePath(QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString file = folder + '/' + c.name;
        const QByteArray name = QFile::encodeName(file);
        writeFile(file, "old\n");
        ASSERT_TRUE(c.setup.isEmpty() || shell(folder, c.setup)) << c.setup.toStdString();
        for (const auto &attribute : c.attributes)
            ASSERT_EQ(::setxattr(name.constData(), attribute.first.c_str(), attribute.second.data(),
                                 attribute.second.size(), 0),
                      0);
        struct stat before, after;
        ASSERT_EQ(::stat(name.constData(), &before), 0);
        const auto attributes = attributesOf(file);

        const QStringList args{"run", "<PhoneticEncoding/>", "-o", file};
        const QByteArray input = c.refusal.isEmpty() ? table : table + "2,Jones,more\n";
        const Result r = c.asNobody ? run(asNobody + args, input, "setpriv") : run(args, input);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        ASSERT_EQ(::stat(name.constData(), &after), 0);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        EXPECT_EQ(attributesOf(file), attributes);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err.toStdString(), QStringLiteral("pelquora-host: %1: %2\n")
                                               .arg(file, QString(c.refusal).replace("%1", folder))
                                               .toStdString());
            EXPECT_EQ(out.readAll().toStdString(), "old\n");
            EXPECT_EQ(after.st_ino, before.st_ino);
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(out.readAll().toStdString(), table.toStdString());
        EXPECT_EQ(after.st_uid, c.asNobody ? nobody : before.st_uid);
        EXPECT_EQ(after.st_gid, c.asNobody ? nogroup : before.st_gid);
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

// The input and --pin1 may not be one stream, by whatever names (a pipe or a FIFO read by both
// would give each only part of the rows): the run is refused before it has read anything. A
// regular file is read whole by each.
TEST(HostProgramTest, TwoInputsOfOneStreamAreRefusedBeforeEitherIsRead)
{
    QTemporaryDir dir;
    const QByteArray table = "text\nx y\nx\n";
    writeFile(dir.filePath("t.csv"), table);
    const QString bag = "\"$0\" run \"<BagOfWord minCount='1' mode='0'/>\" ";
    // What is left of the pipe after the run.
    const QString piped = "printf 'text\\nx y\\nx\\n' | { " + bag + "%1; echo \"exit $?\"; cat; }";
    const QString refused =
        "pelquora-host: the input (%1) and --pin1 (%2) are one stream, and each would get only "
        "part of it\nTry 'pelquora-host --help'.\n";
    const struct
    {
        const char *what;
        QString script, out, err;
    } cases[] = {
        {"/dev/stdin", piped.arg("--pin1 /dev/stdin"), "exit 2\n" + table,
         refused.arg("<stdin>", "/dev/stdin")},
        {"/dev/fd/0", piped.arg("--pin1 /dev/fd/0"), "exit 2\n" + table,
         refused.arg("<stdin>", "/dev/fd/0")},
        {"/proc/self/fd/0", piped.arg("- --pin1 /proc/self/fd/0"), "exit 2\n" + table,
         refused.arg("<stdin>", "/proc/self/fd/0")},
        {"the input as /dev/stdin", piped.arg("/dev/stdin --pin1 -"), "exit 2\n" + table,
         refused.arg("/dev/stdin", "<stdin>")},
        // The writer stays a while, so that neither open waits for one.
        {"a FIFO",
         "mkfifo f; { printf 'text\\nx\\n'; sleep 1; } > f & " + bag +
             "f --pin1 f; echo \"exit $?\"; wait",
         "exit 2\n", refused.arg("f", "f")},
        {"a regular file", bag + "t.csv --pin1 t.csv", "text,T_x,T_y\nx y,1,1\nx,1,0\n",
         "keeping 2 out of 2 columns (minUsrParam=1)\n"},
        {"a regular file as standard input", bag + "--pin1 /dev/stdin < t.csv",
         "text,T_x,T_y\nx y,1,1\nx,1,0\n", "keeping 2 out of 2 columns (minUsrParam=1)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        const Result r = run(shell, {"-c", c.script, PELQUORA_HOST}, {}, "/bin/sh");
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        QFile::remove(dir.filePath("f"));
    }
}

// Only the descriptors that the program was started with may be named: those that it opens
// itself (its event queue, 3; its input, 4) are taken as closed ones, by every path argument.
// The shell closes those that the test was given itself.
TEST(HostProgramTest, APathNamesOnlyTheDescriptorsThatTheProgramWasGiven)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.csv"), "text\nx\n");
    writeFile(dir.filePath("print.js"), "print('run')");
    const QString closed = "exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; ";
    const QString bag = closed + "\"$0\" run '<BagOfWord/>' ";
    const struct
    {
        const char *what;
        QString script;
        QString message; // empty: the run succeeds
    } cases[] = {
        {"-o", bag + "in.csv -o /dev/fd/3", "/dev/fd/3: Bad file descriptor"},
        {"the input", bag + "/dev/fd/3", "/dev/fd/3: Bad file descriptor"},
        {"--pin1, the input's descriptor", bag + "in.csv --pin1 /proc/self/fd/4",
         "/proc/self/fd/4: Bad file descriptor"},
        {"the script", closed + "\"$0\" script /dev/fd/3", "/dev/fd/3: Bad file descriptor"},
        {"a descriptor that it was given", closed + "\"$0\" script /dev/fd/3 3< print.js", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        const Result r = run(shell, {"-c", c.script, PELQUORA_HOST}, {}, "/bin/sh");
        EXPECT_EQ(r.code, c.message.isEmpty() ? 0 : 1);
        EXPECT_EQ(r.out.toStdString(), c.message.isEmpty() ? "run\n" : "");
        EXPECT_EQ(r.err.toStdString(),
                  c.message.isEmpty() ? "" : ("pelquora-host: " + c.message + "\n").toStdString());
    }
}

} // namespace

namespace {

// Files by their names' bytes, which need not be UTF-8, with their content.
using Files = std::map<std::string, std::string>;

// Each file of the folder, and of the folders in it, by its path from there, with its content.
Files filesIn(const std::string &folder, const std::string &prefix = {})
{
    Files files;
    DIR *d = ::opendir(folder.c_str());
    while (const dirent *entry = d ? ::readdir(d) : nullptr) {
        const std::string name = entry->d_name, path = folder + '/' + name;
        struct stat st;
        if (name == "." || name == ".." || ::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            files[prefix + name + '/'];
            const Files inner = filesIn(path, prefix + name + '/');
            files.insert(inner.begin(), inner.end());
            continue;
        }
        files[prefix + name] = readFileAt(path);
    }
    if (d)
        ::closedir(d);
    return files;
}

// Removes what the folder holds, which QTemporaryDir could not all name.
void empty(const std::string &folder)
{
    for (const auto &file : filesIn(folder)) {
        const std::string path = folder + '/' + file.first;
        if (file.first.back() != '/')
            ::unlink(path.c_str());
    }
    // A folder after those in it.
    const Files left = filesIn(folder);
    for (auto file = left.rbegin(); file != left.rend(); ++file)
        ::rmdir((folder + '/' + file->first).c_str());
}

// Every path argument names the file of the bytes given, also bytes that are not UTF-8 (FE and
// FF, $b and $f), and never another file: neither the one whose name holds U+FFFD in their
// place (the bytes EF BF BD, $r), nor that of another byte. Messages show such bytes as \xHH.
TEST(HostProgramTest, APathNamesTheFileOfTheBytesGiven)
{
    const std::string b = "\xfe", f = "\xff", r = "\xef\xbf\xbd";
    const std::string smith = "id,name\n1,Smith\n", jones = "id,name\n2,Jones\n";
    // Each file named with $b beside its look-alike named with $r, which the run must not read.
    Files fixture = {
        {"in" + b, smith},
        {"in" + r, jones},
        {"a.xml" + b, "<PhoneticEncoding><c>name</c></PhoneticEncoding>"},
        {"a.xml" + r, "<Nope/>"},
        {"s.js" + b, "print('right')"},
        {"s.js" + r, "print('wrong')"},
        {"ph.csv" + b, "phrase\nx y\n"},
        {"ph.csv" + r, "phrase\n\"x\n"},
        {"e.xml" + b, "<Nope/>"},
        {"e.xml" + r, "<Nada/>"},
        {"bad.csv" + b, "n\xffme\n1\n"},
        {"out" + r, "precious\n"},
        {"t.csv", "text\nx y\nx\n"},
        {"w" + b + '/', ""},
    };
    const std::string bag = "\"$h\" run \"<BagOfWord minCount='1' mode='0'/>\" t.csv ";
    const std::string counts = "text,T_x,T_y\nx y,1,1\nx,1,0\n";
    const std::string kept = "keeping 2 out of 2 columns (minUsrParam=1)\n";
    const struct
    {
        const char *what;
        std::string script;
        int code;
        std::string out, err;
        Files made; // the files that the run leaves beside the fixture's
    } cases[] = {
        {"the input", "\"$h\" run '<PhoneticEncoding/>' \"in$b\"", 0, smith, "", {}},
        {"a missing input",
         "\"$h\" run '<PhoneticEncoding/>' \"no$b$f.csv\"",
         1,
         "",
         "pelquora-host: no\\xFE\\xFF.csv: No such file or directory\n",
         {}},
        {"the action's file",
         "\"$h\" run \"a.xml$b\" \"in$b\"",
         0,
         "id,name,name_metaphone3\n1,Smith,SM0\n",
         "",
         {}},
        {"-o, and another byte to another file",
         "\"$h\" run '<PhoneticEncoding/>' \"in$b\" -o \"out$b\" && "
         "\"$h\" run '<PhoneticEncoding/>' \"in$r\" -o \"out$f\"",
         0,
         "",
         "",
         {{"out" + b, smith}, {"out" + f, jones}}},
        {"--pin1", bag + "--pin1 \"ph.csv$b\"", 0, counts, kept, {}},
        {"--work-dir", bag + "--work-dir \"w$b\"", 0, counts, kept, {}},
        {"script", "\"$h\" script \"s.js$b\"", 0, "right\n", "", {}},
        {"edit",
         "\"$h\" edit \"e.xml$b\"",
         1,
         "",
         "pelquora-host: e.xml\\xFE: unknown action 'Nope' (see 'pelquora-host list')\n",
         {}},
        {"edit's input",
         "\"$h\" edit \"a.xml$b\" \"bad.csv$b\"",
         1,
         "",
         "pelquora-host: bad.csv\\xFE:1: the header is not valid UTF-8\n",
         {}},
    };
    QProcessEnvironment environment = hostEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        for (const auto &file : fixture) {
            if (file.first.back() == '/')
                ASSERT_EQ(::mkdir((folder + '/' + file.first).c_str(), 0755), 0);
            else
                writeFileAt(folder + '/' + file.first, file.second);
        }

        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.setProcessEnvironment(environment);
        const std::string names = "b=$(printf '\\376'); f=$(printf '\\377'); "
                                  "r=$(printf '\\357\\277\\275'); h=\"$0\"; ";
        shell.start("/bin/sh", {"-c", QString::fromStdString(names + c.script), PELQUORA_HOST});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), c.code);
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), c.out);
        EXPECT_EQ(shell.readAllStandardError().toStdString(), c.err);
        Files expected = fixture;
        expected.insert(c.made.begin(), c.made.end());
        EXPECT_EQ(filesIn(folder), expected);
        empty(folder);
    }
}

} // namespace

namespace {

// A header that names a column more than once is written as it is, and the log warns of each
// name that it repeats, with its columns from 1: a table read from the output finds the first.
TEST(HostProgramTest, AnOutputHeaderThatRepeatsANameIsWarnedOf)
{
    const auto warning = [](const QString &name, const QString &times) {
        return "pelquora-host: warning: the output's header names '" + name + "' " + times +
               "; an action that reads it finds the first\n";
    };
    QByteArray many, manyPairs;
    for (int i = 0; i < 25; ++i)
        manyPairs += "c" + QByteArray::number(i) + ",";
    manyPairs = manyPairs + manyPairs.chopped(1) + "\n" + QByteArray(49, ',') + "\n";
    QString manyPairsWarned;
    for (int i = 0; i < 20; ++i)
        manyPairsWarned +=
            warning("c" + QString::number(i),
                    QStringLiteral("2 times (columns %1 and %2)").arg(i + 1).arg(i + 26));
    manyPairsWarned += "pelquora-host: warning: the output's header repeats 5 more names\n";
    const QByteArray million =
        QByteArray("x,").repeated(999999) + "x\n" + QByteArray(",").repeated(999999) + "\n";
    const QString twiceNamed = QString(50, 'n') + "\u202E";
    const struct
    {
        QStringList args;
        QByteArray input, out; // out: its header, when the table is long
        QString err;
    } cases[] = {
        {{"<Transliterate prefix=''><c>name</c></Transliterate>"},
         "id,name\n1,Crème\n",
         "id,name,name\n1,Crème,Creme\n",
         warning("name", "2 times (columns 2 and 3)")},
        {{"<Transliterate prefix=''><c>name</c></Transliterate>", "--columns-only"},
         "id,name\n1,Crème\n",
         "id,name,name\n",
         warning("name", "2 times (columns 2 and 3)")},
        {{"<BagOfWord mode='0' minCount='1' prefix=''/>"},
         "id,text\n1,text id\n",
         "id,text,text,id\n1,text id,1,1\n",
         "keeping 2 out of 2 columns (minUsrParam=1)\n" +
             warning("id", "2 times (columns 1 and 4)") +
             warning("text", "2 times (columns 2 and 3)")},
        {{"<PhoneticEncoding><c>a</c><c>a</c><c>a</c><c>a</c></PhoneticEncoding>"},
         "a\nab\n",
         "a,a_metaphone3,a_metaphone3,a_metaphone3,a_metaphone3\nab,AP,AP,AP,AP\n",
         warning("a_metaphone3", "4 times (columns 2, 3, 4 and 5)")},
        {{"<PhoneticEncoding><c>a</c><c>a</c><c>a</c><c>a</c><c>a</c></PhoneticEncoding>"},
         "a\nab\n",
         "a,a_metaphone3,a_metaphone3,a_metaphone3,a_metaphone3,a_metaphone3\nab,AP,AP,AP,AP,AP\n",
         warning("a_metaphone3", "5 times (columns 2, 3, 4 and 2 more)")},
        // the name quoted in part, and escaped
        {{"<Transliterate prefix=''><c>" + twiceNamed + "</c></Transliterate>"},
         (twiceNamed + "\nab\n").toUtf8(),
         (twiceNamed + "," + twiceNamed + "\nab,ab\n").toUtf8(),
         warning(QString(40, 'n') + "\u2026", "2 times (columns 1 and 2)")},
        {{"<PhoneticEncoding><c>c0</c></PhoneticEncoding>"},
         manyPairs,
         manyPairs.left(manyPairs.indexOf('\n')) + ",c0_metaphone3\n",
         manyPairsWarned},
        {{"<PhoneticEncoding><c>x</c></PhoneticEncoding>"},
         million,
         million.left(million.indexOf('\n')) + ",x_metaphone3\n",
         warning("x", "1000000 times (columns 1, 2, 3 and 999997 more)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(QStringList{"run"} + c.args, c.input);
        EXPECT_EQ(r.code, 0);
        const QString out = c.out.count('\n') > 1 ? r.out : r.out.left(r.out.indexOf('\n') + 1);
        EXPECT_EQ(out.toStdString(), QString::fromUtf8(c.out).toStdString());
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
    }

    // DetectLang run on its own output adds its columns again.
    const QStringList detect = {"run", "<DetectLang httpLanguage='' tldhint='' langTag=''/>"};
    const Result once = run(detect, "text\nhello world\n");
    ASSERT_EQ(once.code, 0) << once.err.toStdString();
    const Result twice = run(detect, once.out.toUtf8());
    EXPECT_EQ(twice.code, 0);
    EXPECT_EQ(twice.err.count("pelquora-host: warning:"), 11) << twice.err.toStdString();
    EXPECT_TRUE(twice.err.startsWith(warning("Language1", "2 times (columns 2 and 13)")))
        << twice.err.toStdString();
}

// The header that the host writes it reads back: one of the reader's bound, 16 MiB with its
// line end, is written and read; one byte more fails the run before any of the table is
// written, as the reader fails it. The header is counted as it is written, its quotes and their
// doubling included.
TEST(HostProgramTest, AHeaderPastTheReadersBoundIsNotWritten)
{
    constexpr int kBound = 16 << 20;
    // PhoneticEncoding on Text adds ",Text_metaphone3" to the input's header.
    const QByteArray named = "Text,count,\"x,\"\"y\",";
    const auto table = [&](int outputHeader) {
        const int filler = outputHeader - named.size() - int(strlen(",Text_metaphone3\n"));
        return named + QByteArray(filler, 'f') + "\nPARIS,5,1,2\n";
    };
    const QString phonetic = "<PhoneticEncoding><c>Text</c></PhoneticEncoding>";
    QTemporaryDir dir;
    writeFile(dir.filePath("in.csv"), table(kBound));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    Result r = run(p, {"run", phonetic, "in.csv", "-o", "out.csv"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile written(dir.filePath("out.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readLine().size(), kBound);
    written.close();
    QProcess back;
    back.setWorkingDirectory(dir.path());
    r = run(back, {"run", "<CorrectSpelling/>", "out.csv", "--type", "count=K"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "VariableName,Before,After,Count,Similarity\n");

    const QByteArray old = "old,output\n1,2\n";
    const QString tooLong = "the header is longer than 16 MiB\n";
    writeFile(dir.filePath("in.csv"), table(kBound + 1));
    const struct
    {
        QStringList args;
        QString err;
    } cases[] = {
        {{"-o", "out.csv"}, "pelquora-host: cannot write out.csv: " + tooLong},
        {{}, "pelquora-host: cannot write the output: " + tooLong},
        {{"--columns-only"}, "pelquora-host: cannot write the output: " + tooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        writeFile(dir.filePath("out.csv"), old);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        r = run(p, QStringList{"run", phonetic, "in.csv"} + c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out.toStdString(), "");
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        QFile kept(dir.filePath("out.csv"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "in.csv out.csv");
    }
    // The reader refuses the same header.
    QProcess read;
    read.setWorkingDirectory(dir.path());
    writeFile(dir.filePath("in.csv"), named + QByteArray(kBound - named.size(), 'f') + "\n");
    r = run(read, {"run", phonetic, "in.csv"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.toStdString(), ("pelquora-host: in.csv:1: " + tooLong).toStdString());
}

} // namespace
