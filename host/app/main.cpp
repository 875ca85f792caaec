// pelquora-host: a stand-in for Pelquora that loads the text-mining plug-in and lists its
// actions, runs one on a CSV table, edits its settings in a window, or runs a script.

#include "Commands.h"
#include "FileIo.h"
#include "FileNames.h"
#include "Plugin.h"

#include <pelquora/MessageQuotes.h>
#include <pelquora/OneRow.h>
#include <pelquora/Utilities.h>

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <vector>

namespace {

const char kDescription[] =
    "Runs Pelquora's text-mining actions on CSV tables.\n"
    "\n"
    "Commands:\n"
    "  list                    the plug-in's actions\n"
    "  run ACTION [INPUT]      runs ACTION (a file holding its XML element, or the\n"
    "                          element itself) on INPUT (CSV; standard input when\n"
    "                          absent) and writes CSV to standard output\n"
    "  edit FILE [INPUT]       edits the settings of the action in FILE, offering\n"
    "                          INPUT's columns\n"
    "  script FILE             evaluates the script in FILE (- for standard input)\n"
    "                          with the similarity constructors\n"
    "\n"
    "Each action's settings are described on its own page in docs/help/ (index.md\n"
    "lists the pages); the Help button of 'edit' shows the same page.\n"
    "\n"
    "Examples, from the repository's root:\n"
    "  build/pelquora-host run \"<PhoneticEncoding><c>name</c></PhoneticEncoding>\" \\\n"
    "      examples/phonetic/names.csv\n"
    "  build/pelquora-host run examples/detectlang/plain.xml \\\n"
    "      examples/bagofword/reviews.csv |\n"
    "      build/pelquora-host run examples/bagofword/bagofword.xml -o words.csv";

// The commands and the arguments each takes.
struct Command
{
    const char *name;
    int least, most;
    const char *arguments; // as the usage message shows them
};
const Command kCommands[] = {
    {"list", 0, 0, nullptr},
    {"run", 1, 2, "ACTION [INPUT]"},
    {"edit", 1, 2, "FILE [INPUT]"},
    {"script", 1, 1, "FILE"},
};

// The options, each with the one command that it goes with.
struct Option
{
    const char *names;     // the long name, after the short one and a comma when there is one
    const char *valueName; // null for an option without a value
    const char *command;
    const char *description;
    bool repeatable = false; // else it takes one value, which may be given again
};
const Option kOptions[] = {
    {"o,output", "FILE", "run",
     "write the table to FILE (- for standard output); a regular file is replaced only after a "
     "successful run."},
    {"pin1", "FILE", "run", "the table of input pin 1 (CSV)."},
    {"type", "COLUMN=F|K", "run",
     "COLUMN=F holds doubles, COLUMN=K 32-bit integers; repeatable. Other columns hold text.",
     true},
    {"sorted-by", "COLUMN[:TYPE]", "run",
     "the input is sorted on COLUMN, by a key of TYPE (A, Z, 0, 9, I or D; A if not given). The "
     "rows of one value must stand together."},
    {"columns-only", nullptr, "run", "write only the header, the output's columns."},
    {"work-dir", "DIR", "run", "the folder of temporary files (default: the system's)."},
    {"user-mode", "N", "edit",
     "the user mode (default 1). In any other mode, CorrectSpelling's String Duplicates is greyed "
     "out."},
};

QString longName(const Option &option)
{
    return QString::fromLatin1(option.names).section(QLatin1Char(','), -1);
}

// The option of the one letter, or null when none has it.
const Option *shortOption(QChar letter)
{
    for (const Option &option : kOptions) {
        if (option.names[0] == letter && option.names[1] == ',')
            return &option;
    }
    return nullptr;
}

QCommandLineOption toParserOption(const Option &option)
{
    return QCommandLineOption(QString::fromLatin1(option.names).split(QLatin1Char(',')),
                              QStringLiteral("%1: %2").arg(QLatin1String(option.command),
                                                           QLatin1String(option.description)),
                              QLatin1String(option.valueName));
}

// Why the options given don't go with the command, or one of them has an empty value; empty
// when they are all right.
QString optionError(const QCommandLineParser &parser, const QString &command)
{
    for (const Option &option : kOptions) {
        const QString name = longName(option);
        if (!parser.isSet(name))
            continue;
        if (command != QLatin1String(option.command)) {
            // Named for all its options, when the command has several.
            const auto sameCommand = [&](const Option &o) {
                return qstrcmp(o.command, option.command) == 0;
            };
            return std::count_if(std::begin(kOptions), std::end(kOptions), sameCommand) > 1
                       ? QStringLiteral("those options go with '%1'")
                             .arg(QLatin1String(option.command))
                       : QStringLiteral("--%1 goes with '%2'")
                             .arg(name, QLatin1String(option.command));
        }
        const QStringList values = parser.values(name);
        if (option.valueName && values.contains(QString()))
            return QStringLiteral("--%1 takes %2, not ''")
                .arg(name, QLatin1String(option.valueName));
        const auto other = std::find_if(values.begin(), values.end(),
                                        [&](const QString &v) { return v != values.first(); });
        if (!option.repeatable && other != values.end())
            return QStringLiteral("--%1 takes one %2, not '%3' and '%4'")
                .arg(name, QLatin1String(option.valueName), values.first(), *other);
    }
    return QString();
}

// The words of a command's arguments as the usage message shows them: "ACTION [INPUT]" gives
// ACTION and INPUT.
QStringList argumentNames(const Command &command)
{
    return QString::fromLatin1(command.arguments)
        .remove(QLatin1Char('['))
        .remove(QLatin1Char(']'))
        .split(QLatin1Char(' '));
}

// Why the arguments don't make a command; empty when they do.
QString commandError(const QStringList &args)
{
    for (const Command &c : kCommands) {
        if (args.first() != QLatin1String(c.name))
            continue;
        const int n = args.size() - 1;
        if (n < c.least || n > c.most)
            return c.arguments ? QStringLiteral("'%1' takes %2").arg(args.first(), c.arguments)
                               : QStringLiteral("'%1' takes no arguments").arg(args.first());
        // An empty argument names no file, and is not standard input either.
        const int empty = args.indexOf(QString(), 1);
        return empty < 0 ? QString()
                         : QStringLiteral("'%1' takes %2, not ''")
                               .arg(args.first(), argumentNames(c).value(empty - 1));
    }
    return QStringLiteral("'%1' is not a command").arg(args.first());
}

// The letters of a word of one dash that the parser reads as options of one letter each, up
// to the first that takes a value, which the rest of the word is ("-ofile" is -o file); in
// *valueFollows, whether that value is the next word instead.
QString optionLetters(const QString &word, bool *valueFollows)
{
    *valueFollows = false;
    for (int i = 1; i < word.size(); ++i) {
        const Option *option = shortOption(word.at(i));
        if (option && option->valueName) {
            *valueFollows = i + 1 == word.size();
            return word.mid(1, i);
        }
    }
    return word.mid(1);
}

// Why the parser refused the arguments. It takes a word of one dash for options of one letter,
// so that "-platform" (one of Qt's own options) would be named as the letters p, l, a, t and
// f: a word that holds an unknown letter is named as it was written instead, and so is a long
// option, without the value after its '='.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    QStringList named;
    for (int i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        const QString &word = arguments[i];
        bool valueFollows = false; // the next word is an option's value
        if (word.startsWith(QLatin1String("--"))) {
            const QString name = word.mid(2).section(QLatin1Char('='), 0, 0);
            if (unknown.contains(name))
                named.append(word.section(QLatin1Char('='), 0, 0));
            valueFollows = std::any_of(std::begin(kOptions), std::end(kOptions), [&](auto &o) {
                return o.valueName && word == QLatin1String("--") + longName(o);
            });
        } else if (word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
            const QString letters = optionLetters(word, &valueFollows);
            if (std::any_of(letters.begin(), letters.end(),
                            [&](QChar c) { return unknown.contains(QString(c)); }))
                named.append(word);
        }
        if (valueFollows)
            ++i;
    }
    if (named.isEmpty())
        return parser.errorText();
    return named.size() == 1
               ? QStringLiteral("Unknown option '%1'.").arg(named.first())
               : QStringLiteral("Unknown options: %1.").arg(named.join(QStringLiteral(", ")));
}

// Reads run's arguments and options into *run; the usage error when one is wrong.
QString readRunOptions(const QCommandLineParser &parser, const QStringList &args, RunOptions *run)
{
    run->action = args.value(1);
    run->input = args.value(2);
    run->output = parser.value(QStringLiteral("output"));
    run->pin1 = parser.value(QStringLiteral("pin1"));
    run->columnsOnly = parser.isSet(QStringLiteral("columns-only"));
    run->workDir = parser.value(QStringLiteral("work-dir"));
    if (isStandardStream(run->input) && run->pin1 == QLatin1String("-"))
        return QStringLiteral("the input and --pin1 can't both be standard input");
    for (const QString &t : parser.values(QStringLiteral("type"))) {
        const int eq = t.lastIndexOf(QLatin1Char('='));
        const QString kind = t.mid(eq + 1);
        if (eq <= 0 || (kind != QLatin1String("F") && kind != QLatin1String("K")))
            return QStringLiteral("--type takes COLUMN=F or COLUMN=K, not '%1'").arg(t);
        const QPair<QString, char> type(t.left(eq), kind.at(0).toLatin1());
        const auto same =
            std::find_if(run->types.begin(), run->types.end(),
                         [&](const auto &given) { return given.first == type.first; });
        if (same == run->types.end())
            run->types.append(type);
        else if (same->second != type.second)
            return QStringLiteral("--type takes one type for a column, not %1 and %2 for '%3'")
                .arg(QChar::fromLatin1(same->second), QChar::fromLatin1(type.second), type.first);
    }
    if (parser.isSet(QStringLiteral("sorted-by"))) {
        const QString s = parser.value(QStringLiteral("sorted-by"));
        const int colon = s.lastIndexOf(QLatin1Char(':'));
        const QString kind = colon >= 0 ? s.mid(colon + 1) : QStringLiteral("A");
        if (colon == 0 || kind.size() != 1 || !SortInfo::isType(kind.at(0).toLatin1()))
            return QStringLiteral("--sorted-by takes COLUMN or COLUMN:TYPE, TYPE one of A, Z, 0, "
                                  "9, I and D, not '%1'")
                .arg(s);
        run->sortedBy = colon >= 0 ? s.left(colon) : s;
        run->sortType = kind.at(0).toLatin1();
    }
    return QString();
}

// Qt's messages that tell of memory that ran out where Qt does not throw: a thread that could
// not be started, for want of memory for its stack, which Qt would wait for all the same (the
// X connection's reader, the accessibility bus); an X connection that its library closed for
// want of memory, after which Qt would end the program in a few lines of its own; and the
// memory shared with the X server for the window's image, without which Qt would paint into
// none and crash.
bool tellsOfMemoryRunOut(const QString &text)
{
    return text.startsWith(QLatin1String("QThread::start: Thread creation error")) ||
           text.startsWith(QLatin1String("The X11 connection broke: Out of memory")) ||
           text.startsWith(QStringLiteral("failed to mmap segment from X server (%1:").arg(ENOMEM));
}

// The settings window's application. Memory that runs out in an event's handler (Save, the
// column chooser, the form) ends the program there, since an exception that went on through
// Qt's event loop would be reported by Qt and then leave the application in no fit state.
class WindowApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc &e) {
            endOutOfMemory(e);
        }
    }
};

// Whether the environment names a display, or the platform, that the window is to be shown on.
bool displayNamed()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// The address space that the window takes until it shows: some 19 MB of the platform's plug-in,
// the libraries that it loads and what they allocate, with room to spare, and the stacks of two
// threads, the X connection's reader and the accessibility bus's. With less, memory runs out in
// Qt's own code, which may then wait for one of those threads forever, or crash.
std::size_t windowStartBytes()
{
    std::size_t stack = 8 << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    return (24 << 20) + 2 * stack;
}

// What Qt says while the settings window's application starts is held back. When it cannot
// start, Qt says why in a few lines and ends the program with an abort: 'edit' then says in one
// line that it needs a display when none is named, and otherwise what Qt said of the cause.
// Once the application has started, Qt's lines follow as they came. Memory that Qt tells has
// run out ends the program, then or later.
QtMessageHandler qtMessageHandler = nullptr;
struct HeldMessage
{
    QtMsgType type;
    QByteArray category; // null when the message had none
    QString text;
};
std::vector<HeldMessage> heldMessages;

QString whyTheWindowCannotStart(const QString &fatal)
{
    if (!displayNamed())
        return QStringLiteral("'edit' needs a display, and none could be opened");
    QStringList said;
    for (const HeldMessage &m : heldMessages) {
        if (m.type != QtDebugMsg)
            said.append(quotedLine(m.text));
    }
    if (said.isEmpty())
        said.append(quotedLine(fatal.section(QLatin1Char('\n'), 0, 0)));
    return QStringLiteral("'edit' cannot open its window: %1").arg(said.join(QStringLiteral("; ")));
}

void holdQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (tellsOfMemoryRunOut(text))
        endOutOfMemory(std::bad_alloc());
    if (type == QtFatalMsg) {
        reportError(whyTheWindowCannotStart(text));
        std::fflush(stderr);
        std::_Exit(ExitFailed);
    }
    heldMessages.push_back({type, QByteArray(context.category), text});
}

void watchQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (tellsOfMemoryRunOut(text))
        endOutOfMemory(std::bad_alloc());
    qtMessageHandler(type, context, text);
}

std::unique_ptr<QCoreApplication> startWindowApplication(int &argc, char **argv)
{
    makeSureOfAddressSpace(windowStartBytes());
    qtMessageHandler = qInstallMessageHandler(holdQtMessage);
    std::unique_ptr<QCoreApplication> app(new WindowApplication(argc, argv));
    qInstallMessageHandler(watchQtMessage);
    for (const HeldMessage &m : heldMessages)
        qtMessageHandler(m.type,
                         QMessageLogContext(nullptr, 0, nullptr,
                                            m.category.isNull() ? nullptr : m.category.constData()),
                         m.text);
    heldMessages.clear();
    return app;
}

// The language detector takes and frees some hundred kilobytes of scratch memory for every
// text; by default the allocator hands the top of the heap back to the system after each
// text and asks for it again on the next, which made a third of a run system time. These are
// the limits that the allocator's own adaptive thresholds grow to at most, fixed from the
// start: blocks up to 32 MB come from the heap, and up to 64 MB of free top stays in it.
void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

// At the exit: the buffered standard output is written, or the program fails saying why.
void checkStandardOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::_Exit(reportOutputFailure(errnoText()));
    }
}

int runCommandLine(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, run, edit or script"));
    for (const Option &option : kOptions)
        parser.addOption(toParserOption(option));

    // The whole command line is read before any application is made: only the settings window
    // needs one with a display, and a usage error is one whether there is a display or not.
    // Qt's own options are none of the program's. Each argument is read as a file's name is
    // (see FileNames.h), so that a path names the very file that was given.
    std::setlocale(LC_ALL, "");
    QStringList givenArguments;
    for (int i = 0; i < argc; ++i)
        givenArguments.append(QFile::decodeName(argv[i]));
    if (!parser.parse(givenArguments))
        return reportUsageError(parseError(parser, givenArguments));
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        QCoreApplication app(argc, argv);
        if (parser.isSet(QStringLiteral("help")))
            return writeStandardOutput(parser.helpText().toUtf8());
        // The help with Qt's own options: the parser prints it and exits, and its write is
        // checked on the way out.
        std::atexit(checkStandardOutput);
        parser.process(app);
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return reportUsageError(QStringLiteral("no command given"));
    const QString command = args.first();
    QString wrong = optionError(parser, command);
    if (wrong.isEmpty())
        wrong = commandError(args);
    RunOptions run;
    if (wrong.isEmpty() && command == QLatin1String("run"))
        wrong = readRunOptions(parser, args, &run);
    int mode = 1;
    if (wrong.isEmpty() && parser.isSet(QStringLiteral("user-mode"))) {
        bool ok = false;
        mode = parser.value(QStringLiteral("user-mode")).toInt(&ok);
        if (!ok)
            wrong = QStringLiteral("--user-mode takes a number");
    }
    if (!wrong.isEmpty())
        return reportUsageError(wrong);

    // The files that 'edit' reads are read before its application starts, so that one that
    // cannot be read is named whether a display can be opened or not.
    const bool edit = command == QLatin1String("edit");
    EditFiles editFiles;
    if (edit && !readEditFiles(args.value(1), args.value(2), &editFiles, &wrong)) {
        reportError(wrong);
        return ExitFailed;
    }

    // The application is given the program's name alone: Qt would take the arguments that look
    // like its own options ("-platform"), even after "--", where they are files. Its threads
    // wait for their events with Qt's own loop rather than GLib's, which ends the program with
    // an abort when it cannot have a few bytes. Memory that runs out while the application lives
    // ends the program without taking it apart.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    int applicationArgc = 1;
    // Outside the try: unwinding to its handler must not take the application apart.
    std::unique_ptr<QCoreApplication> app;
    try {
        app = edit ? startWindowApplication(applicationArgc, argv)
                   : std::make_unique<QCoreApplication>(applicationArgc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pelquora-host"));

        Plugin plugin;
        if (!plugin.load()) {
            reportError(plugin.error());
            return ExitFailed;
        }
        if (command == QLatin1String("list"))
            return listActions(plugin);
        if (command == QLatin1String("run"))
            return runAction(plugin, run);
        if (edit)
            return editAction(plugin, editFiles, mode);
        return runScript(plugin, args.value(1));
    } catch (const std::bad_alloc &e) {
        endOutOfMemory(e);
    }
}

} // namespace

// Memory that cannot be had anywhere in the host ends the program with one message, after
// unwinding has closed and removed what it had opened and made: the temporary files among them
// (see endOutOfMemory).
int main(int argc, char **argv)
{
    ignoreWriteSignals();
    keepFreedMemory();
    keepMemoryForTheEnd();
    try {
        // The descriptors are noted before anything opens a file.
        recordStartingDescriptors();
        holdClosedStandardDescriptors();
        keepFileNameBytes();
        return runCommandLine(argc, argv);
    } catch (const std::bad_alloc &e) {
        endOutOfMemory(e);
    }
}
