// pelquora-host: a stand-in for Pelquora that loads the text-mining plug-in and lists its
// actions, runs one on a CSV table, edits its settings in a window, or runs a script.

#include "Commands.h"
#include "FileIo.h"
#include "Plugin.h"

#include <pelquora/OneRow.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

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
    "  script FILE             evaluates a script with the similarity constructors\n"
    "\n"
    "Example:\n"
    "  pelquora-host run \"<PhoneticEncoding><c>name</c></PhoneticEncoding>\" names.csv\n"
    "  pelquora-host run detect.xml pages.csv | pelquora-host run bag.xml -o words.csv";

int usage(const QString &message)
{
    std::fprintf(stderr, "pelquora-host: %s\nTry 'pelquora-host --help'.\n",
                 message.toUtf8().constData());
    return ExitUsage;
}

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

// Why the arguments don't make a command; empty when they do.
QString commandError(const QStringList &args)
{
    for (const Command &c : kCommands) {
        if (args.first() != QLatin1String(c.name))
            continue;
        const int n = args.size() - 1;
        if (n >= c.least && n <= c.most)
            return QString();
        return c.arguments ? QStringLiteral("'%1' takes %2").arg(args.first(), c.arguments)
                           : QStringLiteral("'%1' takes no arguments").arg(args.first());
    }
    return QStringLiteral("'%1' is not a command").arg(args.first());
}

// Without a display Qt can start no platform plug-in and ends the program with an abort:
// 'edit' says so and fails instead.
QtMessageHandler qtMessageHandler = nullptr;
void onQtMessageWhileStarting(QtMsgType type, const QMessageLogContext &context,
                              const QString &text)
{
    if (type == QtFatalMsg) {
        reportError(QStringLiteral("'edit' needs a display, and none could be opened"));
        std::fflush(stderr);
        std::_Exit(ExitFailed);
    }
    qtMessageHandler(type, context, text);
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

} // namespace

int main(int argc, char **argv)
{
    holdClosedStandardDescriptors();
    ignoreWriteSignals();
    keepFreedMemory();
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, run, edit or script"));
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("run: write the table to FILE (- for standard output); a regular file is "
                       "replaced only after a successful run."),
        QStringLiteral("FILE"));
    const QCommandLineOption pin1(QStringLiteral("pin1"),
                                  QStringLiteral("run: the table of input pin 1 (CSV)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("run: COLUMN=F holds doubles, COLUMN=K 32-bit "
                                                 "integers; repeatable. Other columns hold text."),
                                  QStringLiteral("COLUMN=F|K"));
    const QCommandLineOption sortedBy(
        QStringLiteral("sorted-by"),
        QStringLiteral(
            "run: the input is sorted on COLUMN, by a key of TYPE (A, Z, 0, 9, I or D; A if not "
            "given). The rows of one value must stand together."),
        QStringLiteral("COLUMN[:TYPE]"));
    const QCommandLineOption columnsOnly(
        QStringLiteral("columns-only"),
        QStringLiteral("run: write only the header, the output's columns."));
    const QCommandLineOption workDir(
        QStringLiteral("work-dir"),
        QStringLiteral("run: the folder of temporary files (default: the system's)."),
        QStringLiteral("DIR"));
    const QCommandLineOption userMode(QStringLiteral("user-mode"),
                                      QStringLiteral("edit: the user mode (default 1)."),
                                      QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({output, pin1, type, sortedBy, columnsOnly, workDir, userMode});

    // Only the settings window needs a display. The parser, which knows the options that take
    // a value, tells the command before the application is made; it reads the arguments again
    // once the application has taken out Qt's own.
    QStringList givenArguments;
    for (int i = 0; i < argc; ++i)
        givenArguments.append(QString::fromLocal8Bit(argv[i]));
    parser.parse(givenArguments);
    const bool edit = parser.positionalArguments().value(0) == QLatin1String("edit");
    qtMessageHandler = qInstallMessageHandler(onQtMessageWhileStarting);
    std::unique_ptr<QCoreApplication> app(edit ? new QApplication(argc, argv)
                                               : new QCoreApplication(argc, argv));
    qInstallMessageHandler(qtMessageHandler);
    QCoreApplication::setApplicationName(QStringLiteral("pelquora-host"));

    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        return writeStandardOutput(parser.helpText().toUtf8());
    // The help with Qt's own options: the parser prints it and exits, and its write is
    // checked on the way out.
    if (parser.isSet(QStringLiteral("help-all"))) {
        std::atexit(checkStandardOutput);
        parser.process(QCoreApplication::arguments());
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString command = args.first();
    const bool runOptionsGiven = parser.isSet(output) || parser.isSet(pin1) || parser.isSet(type) ||
                                 parser.isSet(sortedBy) || parser.isSet(columnsOnly) ||
                                 parser.isSet(workDir);
    if (command != QLatin1String("run") && runOptionsGiven)
        return usage(QStringLiteral("those options go with 'run'"));
    if (command != QLatin1String("edit") && parser.isSet(userMode))
        return usage(QStringLiteral("--user-mode goes with 'edit'"));

    const QString wrongCommand = commandError(args);
    if (!wrongCommand.isEmpty())
        return usage(wrongCommand);

    RunOptions run;
    if (command == QLatin1String("run")) {
        run.action = args.value(1);
        run.input = args.value(2);
        run.output = parser.value(output);
        run.pin1 = parser.value(pin1);
        run.columnsOnly = parser.isSet(columnsOnly);
        run.workDir = parser.value(workDir);
        for (const QString &t : parser.values(type)) {
            const int eq = t.lastIndexOf(QLatin1Char('='));
            const QString kind = t.mid(eq + 1);
            if (eq <= 0 || (kind != QLatin1String("F") && kind != QLatin1String("K")))
                return usage(QStringLiteral("--type takes COLUMN=F or COLUMN=K, not '%1'").arg(t));
            run.types.append({t.left(eq), kind.at(0).toLatin1()});
        }
        if (parser.isSet(sortedBy)) {
            const QString s = parser.value(sortedBy);
            const int colon = s.lastIndexOf(QLatin1Char(':'));
            const QString kind = colon >= 0 ? s.mid(colon + 1) : QStringLiteral("A");
            if (kind.size() != 1 || !SortInfo::isType(kind.at(0).toLatin1()))
                return usage(QStringLiteral("--sorted-by takes COLUMN or COLUMN:TYPE, TYPE one of "
                                            "A, Z, 0, 9, I and D, not '%1'")
                                 .arg(s));
            run.sortedBy = colon >= 0 ? s.left(colon) : s;
            run.sortType = kind.at(0).toLatin1();
        }
    }
    int mode = 1;
    if (command == QLatin1String("edit")) {
        bool ok = false;
        mode = parser.value(userMode).toInt(&ok);
        if (!ok)
            return usage(QStringLiteral("--user-mode takes a number"));
    }

    Plugin plugin;
    if (!plugin.load()) {
        reportError(plugin.error());
        return ExitFailed;
    }
    if (command == QLatin1String("list"))
        return listActions(plugin);
    if (command == QLatin1String("run"))
        return runAction(plugin, run);
    if (command == QLatin1String("edit"))
        return editAction(plugin, args.value(1), args.value(2), mode);
    return runScript(plugin, args.value(1));
}
