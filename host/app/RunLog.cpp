#include "RunLog.h"

#include "FileNames.h"

#include <pelquora/MainUI.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

RunLog *activeLog = nullptr;

const char kClearLine[] = "\r\033[K";

// The columns of the terminal on standard error, or 0 when it does not say.
int terminalColumns()
{
    struct winsize size = {};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The columns that a character takes on a terminal, as the system's UTF-8 tables tell,
// whatever the program's own locale; 1 for one they don't know.
int columnsOf(char32_t c)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8)
        return 1;
    const locale_t before = uselocale(utf8);
    const int columns = wcwidth(wchar_t(c));
    uselocale(before);
    return columns < 0 ? 1 : columns;
}

// C0 but tab and line feed, DEL and C1.
bool isControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7f && c <= 0x9f);
}

// The characters that a terminal shows as nothing, or as a line end, yet that move, turn or
// hide what follows: the marks of direction and their embeddings, overrides and isolates, the
// zero-width characters (U+FEFF among them), the line and paragraph separators.
bool isFormat(char16_t c)
{
    return (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 || c == 0xfeff;
}

// Whether text[i] is to be written as its code: a control or format character, or a surrogate
// that is not one half of a pair.
bool isEscaped(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return isControl(c.unicode()) || isFormat(c.unicode());
}

// A byte of a file name or an argument that is not UTF-8 (see FileNames.h): a kept byte that
// does not end a surrogate pair.
bool isKeptByteAt(const QString &text, int i)
{
    return isKeptByte(text.at(i)) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

// The code by which text[i], a unit that is escaped, is shown.
QString codeOf(const QString &text, int i)
{
    const char16_t c = text.at(i).unicode();
    if (isKeptByteAt(text, i))
        return QStringLiteral("\\x") + QString::number(c & 0xFF, 16).toUpper();
    if (c <= 0xff)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(QString::number(c, 16).toUpper());
}

// How the character at text[i] is shown: by its code when it is escaped, else as it is.
struct Shown
{
    int units;  // of the text, two for a surrogate pair
    int bytes;  // of UTF-8, as it is shown
    bool coded; // shown by its code
};

Shown shownAt(const QString &text, int i)
{
    const char16_t c = text.at(i).unicode();
    if (isEscaped(text, i))
        return {1, c <= 0xff || isKeptByteAt(text, i) ? 4 : 6, true}; // \xHH, \uHHHH
    if (QChar::isHighSurrogate(c))
        return {2, 4, false};
    return {1, c < 0x80 ? 1 : c < 0x800 ? 2 : 3, false};
}

// Whether the text is shown as it is: it has nothing to escape, and no line of more than
// maxLineBytes bytes when that is not 0.
bool shownAsItIs(const QString &text, int maxLineBytes)
{
    const qint64 most = maxLineBytes > 0 ? maxLineBytes : std::numeric_limits<qint64>::max();
    qint64 lineBytes = 0;
    for (int i = 0; i < text.size();) {
        const char16_t unit = text.at(i).unicode();
        // Most messages are printable ASCII, a byte each.
        if (unit >= 0x20 && unit < 0x7f) {
            if (++lineBytes > most)
                return false;
            ++i;
            continue;
        }
        if (unit == u'\n') {
            lineBytes = 0;
            ++i;
            continue;
        }
        const Shown c = shownAt(text, i);
        lineBytes += c.bytes;
        if (c.coded || lineBytes > most)
            return false;
        i += c.units;
    }
    return true;
}

// What stands for the bytes of a line that are not shown.
QString leftOut(qint64 bytes)
{
    return bytes == 1 ? QStringLiteral("\u2026 (1 more byte)")
                      : QStringLiteral("\u2026 (%1 more bytes)").arg(bytes);
}

// The text as escapeControls shows it, each line cut at maxLineBytes; whole when it is 0.
QString shown(const QString &text, int maxLineBytes)
{
    if (shownAsItIs(text, maxLineBytes))
        return text;
    QString lines;
    lines.reserve(maxLineBytes > 0 ? qMin(text.size(), 2 * maxLineBytes) : text.size() + 8);
    qint64 lineBytes = 0, notShown = 0;
    for (int i = 0; i <= text.size();) {
        if (i == text.size() || text.at(i) == QLatin1Char('\n')) {
            if (notShown > 0)
                lines += leftOut(notShown);
            if (i < text.size())
                lines += QLatin1Char('\n');
            lineBytes = notShown = 0;
            ++i;
            continue;
        }
        const Shown c = shownAt(text, i);
        if (notShown > 0 || (maxLineBytes > 0 && lineBytes + c.bytes > maxLineBytes))
            notShown += c.bytes;
        else if (c.coded)
            lines += codeOf(text, i);
        else
            lines += text.midRef(i, c.units);
        lineBytes += c.bytes;
        i += c.units;
    }
    return lines;
}

} // namespace

QString escapeControls(const QString &text)
{
    return shown(text, 0);
}

QString shownLines(const QString &text)
{
    return shown(text, kMaxShownLineBytes);
}

QByteArray fitToColumns(const QString &text, int columns)
{
    if (columns <= 0)
        return text.toUtf8();
    int used = 0, end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1)) : text.at(end).unicode();
        used += columnsOf(c);
        if (used > columns)
            break;
        end += pair ? 2 : 1;
    }
    return text.left(end).toUtf8();
}

RunLog::RunLog(const char *action, int table)
    : action_(action), terminal_(isatty(STDERR_FILENO)), sharesLine_(terminal_ && !isatty(table))
{
    clock_.start();
    if (sharesLine_) {
        activeLog = this;
        qtHandler_ = qInstallMessageHandler(onQtMessage);
    }
}

RunLog::~RunLog()
{
    if (sharesLine_) {
        qInstallMessageHandler(qtHandler_);
        activeLog = nullptr;
    }
}

void RunLog::onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    activeLog->clearLine();
    activeLog->qtHandler_(type, context, text);
}

void RunLog::progress(float completion, quint64 rowsRead, quint64 rowsWritten)
{
    if (!sharesLine_ || clock_.elapsed() < 1000 || clock_.elapsed() - last_ < 200)
        return;
    last_ = clock_.elapsed();
    const QString name = QLatin1String(action_);
    if (completion >= 0)
        showLine(QStringLiteral("%1: %2 %").arg(name).arg(completion * 100.0, 5, 'f', 1),
                 ProgressShown);
    else if (rowsWritten > 0)
        showLine(QStringLiteral("%1: %2 rows").arg(name).arg(rowsWritten), ProgressShown);
    else
        showLine(QStringLiteral("%1: %2 rows read").arg(name).arg(rowsRead), ProgressShown);
}

void RunLog::message(int level, const QString &text)
{
    if (!terminal_) {
        std::fprintf(stderr, "%s\n", shownLines(text).toUtf8().constData());
        return;
    }
    if (level == MainUI::LogInfo && sharesLine_) {
        QString line = text;
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (!line.contains(QLatin1Char('\n'))) {
            showLine(line, InformationShown);
            return;
        }
    }
    clearLine();
    if (level == MainUI::LogWarning && warningCounts_[text]++ > 0)
        return;
    if (level == MainUI::LogWarning)
        warnings_.append(text);
    std::fprintf(stderr, "%s\n", shownLines(text).toUtf8().constData());
}

void RunLog::finish(bool interrupted)
{
    // A progress line is only of use while it moves.
    if (line_ == InformationShown && !interrupted)
        std::fputc('\n', stderr);
    else
        clearLine();
    line_ = Empty;
    for (const QString &warning : warnings_) {
        const int count = warningCounts_.value(warning);
        if (count > 1)
            std::fprintf(stderr, "(this warning came %d times) %s\n", count,
                         shownLines(warning.trimmed()).toUtf8().constData());
    }
    warnings_.clear();
    warningCounts_.clear();
}

// One column is left free: a line that fills the row moves the cursor to the next one on some
// terminals, and the next line would then clear that row instead of this one.
void RunLog::showLine(const QString &text, Line shown)
{
    const int columns = terminalColumns();
    std::fprintf(stderr, "%s%s", kClearLine,
                 fitToColumns(shownLines(text), columns - 1).constData());
    line_ = shown;
}

void RunLog::clearLine()
{
    if (line_ != Empty)
        std::fputs(kClearLine, stderr);
    line_ = Empty;
}
