#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A run's messages and its progress on standard error. On a terminal the progress, and an
// information message of one line, take one line that the next message replaces, cut to the
// terminal's width so that it stays on one row of the screen; a warning that comes again word
// for word is shown once, and finish() says how often it came. Into a file or a pipe every
// message is written as it comes. Qt's own messages (an action's debug line) go through the
// same line while the log lives. When the table goes to a terminal too, its rows are the
// progress: the log shows no progress, and no line that the next one replaces, since either
// would be written into a row, and wipe its start. One log at a time.
class RunLog
{
public:
    // `table` is the descriptor that the table is written into.
    RunLog(const char *action, int table);
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // The completion from 0 to 1; or, when it is negative, the rows written so far, or those
    // read while none has been written, as an action that reads its whole input first does.
    void progress(float completion, quint64 rowsRead, quint64 rowsWritten);
    void message(int level, const QString &text);
    // Ends the line in use, and tells how often each repeated warning came. The last
    // information stays in view, unless the run has been interrupted.
    void finish(bool interrupted);

private:
    enum Line
    {
        Empty,
        ProgressShown,
        InformationShown,
    };

    // Replaces the line in use with this one.
    void showLine(const QString &text, Line shown);
    void clearLine();
    static void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    const char *action_;
    bool terminal_;   // standard error is a terminal
    bool sharesLine_; // the progress and information share a line, which is replaced
    Line line_ = Empty;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    QHash<QString, int> warningCounts_;
    QStringList warnings_; // in the order they first came
    QtMessageHandler qtHandler_ = nullptr;
};

// The text with each control character but tab and line feed (C0, DEL and C1) written as
// \xHH, its code in hex, and each format character that turns or hides what follows
// (U+200B to U+200F, U+202A to U+202E, U+2066 to U+2069, U+2028, U+2029, U+FEFF) and each
// lone surrogate as \uHHHH: whatever a message quotes, from an input or elsewhere, it shows
// the characters as they are, in their order, and sends the terminal no command. A byte of a
// file name or an argument that is not UTF-8 (see FileNames.h) is written \xHH, in capitals
// (\xFE). Every message on standard error goes through it, and the settings window shows its
// warnings through it.
QString escapeControls(const QString &text);

// The most bytes of UTF-8 that the run log shows of one line of a message.
constexpr int kMaxShownLineBytes = 400;

// The text as escapeControls shows it, each of its lines cut on its own: of a line that would
// take more than kMaxShownLineBytes bytes of UTF-8, as many characters as take no more, then
// "… (N more bytes)", N the bytes of the rest of the line as it would be shown. The cut is
// never inside a character, a surrogate pair or the code that shows an escaped one. The run
// log shows every message so.
QString shownLines(const QString &text);

// As much of the text as takes at most `columns` columns of a terminal, cut between
// characters; wide characters take two columns and combining marks none. The whole text when
// columns is 0.
QByteArray fitToColumns(const QString &text, int columns);
