#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A run's messages and its progress on standard error. On a terminal the progress, and an
// information message of one line, take one line that the next message replaces; a warning
// that comes again word for word is shown once, and finish() says how often it came. Into a
// file or a pipe every message is written as it comes. Qt's own messages (an action's debug
// line) go through the same line while the log lives. One log at a time.
class RunLog
{
public:
    explicit RunLog(const char *action);
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // The completion from 0 to 1, or a negative value and the rows written so far.
    void progress(float completion, quint64 rows);
    void message(int level, const QString &text);
    // Ends the line in use, and tells how often each repeated warning came.
    void finish();

private:
    void clearLine();
    static void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    enum Line
    {
        Empty,
        ProgressShown,
        InformationShown,
    };

    const char *action_;
    bool terminal_;
    Line line_ = Empty;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    QHash<QString, int> warningCounts_;
    QStringList warnings_; // in the order they first came
    QtMessageHandler qtHandler_ = nullptr;
};
