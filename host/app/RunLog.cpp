#include "RunLog.h"

#include <pelquora/MainUI.h>

#include <cstdio>
#include <unistd.h>

namespace {

RunLog *activeLog = nullptr;

const char kClearLine[] = "\r\033[K";

} // namespace

RunLog::RunLog(const char *action) : action_(action), terminal_(isatty(STDERR_FILENO))
{
    clock_.start();
    if (terminal_) {
        activeLog = this;
        qtHandler_ = qInstallMessageHandler(onQtMessage);
    }
}

RunLog::~RunLog()
{
    if (terminal_) {
        qInstallMessageHandler(qtHandler_);
        activeLog = nullptr;
    }
}

void RunLog::onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    activeLog->clearLine();
    activeLog->qtHandler_(type, context, text);
}

void RunLog::progress(float completion, quint64 rows)
{
    if (!terminal_ || clock_.elapsed() < 1000 || clock_.elapsed() - last_ < 200)
        return;
    last_ = clock_.elapsed();
    if (completion >= 0)
        std::fprintf(stderr, "%s%s: %5.1f %%", kClearLine, action_, double(completion) * 100.0);
    else
        std::fprintf(stderr, "%s%s: %llu rows", kClearLine, action_,
                     static_cast<unsigned long long>(rows));
    line_ = ProgressShown;
}

void RunLog::message(int level, const QString &text)
{
    if (!terminal_) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    if (level == MainUI::LogInfo) {
        QString line = text;
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (!line.contains(QLatin1Char('\n'))) {
            std::fprintf(stderr, "%s%s", kClearLine, line.toUtf8().constData());
            line_ = InformationShown;
            return;
        }
    }
    clearLine();
    if (level == MainUI::LogWarning && warningCounts_[text]++ > 0)
        return;
    if (level == MainUI::LogWarning)
        warnings_.append(text);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void RunLog::finish()
{
    // The last information stays in view; a progress line is only of use while it moves.
    if (line_ == InformationShown)
        std::fputc('\n', stderr);
    else
        clearLine();
    line_ = Empty;
    for (const QString &warning : warnings_) {
        const int count = warningCounts_.value(warning);
        if (count > 1)
            std::fprintf(stderr, "(this warning came %d times) %s\n", count,
                         warning.trimmed().toUtf8().constData());
    }
    warnings_.clear();
    warningCounts_.clear();
}

void RunLog::clearLine()
{
    if (line_ != Empty)
        std::fputs(kClearLine, stderr);
    line_ = Empty;
}
