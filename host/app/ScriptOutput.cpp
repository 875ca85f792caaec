#include "ScriptOutput.h"

#include "ScriptSource.h"
#include "Utf8.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QtEndian>
#include <algorithm>
#include <new>
#include <unistd.h>

namespace {

constexpr int kBlock = 1 << 16;
// A text goes into the block this many units at a time, so that printing a long one takes no
// more memory than the block.
constexpr int kPieceUnits = 1 << 12;
// How long the rest of the output may take to go out once the script has been stopped.
constexpr int kGraceMs = 1000;

QScriptValue print(QScriptContext *context, QScriptEngine *engine, void *output)
{
    try {
        QStringList parts;
        for (int i = 0; i < context->argumentCount(); ++i) {
            parts.append(context->argument(i).toString());
            if (engine->hasUncaughtException())
                return passOnException(context, engine, engine->undefinedValue());
        }
        if (!static_cast<ScriptOutput *>(output)->printLine(parts))
            engine->abortEvaluation();
        return engine->undefinedValue();
    } catch (const std::bad_alloc &) {
        // The exception would otherwise cross the engine's own frames and end the program.
        return context->throwError(QStringLiteral("not enough memory"));
    }
}

} // namespace

ScriptOutput::ScriptOutput(StopFlag stop) : stop_(stop), terminal_(isatty(STDOUT_FILENO))
{
    // A block that is full takes up to one more piece.
    pending_.reserve(kBlock + 3 * kPieceUnits + 1);
}

bool ScriptOutput::printLine(const QStringList &parts)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            pending_ += ' ';
        if (!append(parts[i]))
            return false;
    }
    pending_ += '\n';
    return (pending_.size() < kBlock && !terminal_) || flush();
}

bool ScriptOutput::append(QStringView text)
{
    while (!text.isEmpty()) {
        int n = int(std::min<qsizetype>(text.size(), kPieceUnits));
        // A pair of surrogates stays in one piece.
        if (n < text.size() && text[n - 1].isHighSurrogate())
            --n;
        unsigned char units[2 * kPieceUnits];
        qToLittleEndian<quint16>(text.utf16(), n, units);
        const int used = pending_.size();
        pending_.resize(used + 3 * n);
        pending_.resize(used + int(Utf8::fromUtf16LE(units, n, pending_.data() + used)));
        text = text.mid(n);
        if (pending_.size() >= kBlock && !flush())
            return false;
    }
    return true;
}

bool ScriptOutput::flush()
{
    if (error_.isEmpty())
        writeUntilStopped(STDOUT_FILENO, pending_.constData(), std::size_t(pending_.size()), stop_,
                          kGraceMs, &error_);
    // Emptied, its room kept.
    pending_.resize(0);
    return error_.isEmpty();
}

QScriptValue newPrintFunction(QScriptEngine *engine, ScriptOutput *output)
{
    return engine->newFunction(print, output);
}
