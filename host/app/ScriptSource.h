#pragma once

#include "FileIo.h"

#include <QString>
#include <QStringView>

class QScriptContext;
class QScriptEngine;
class QScriptValue;

// A script as the engine is given it.
struct ScriptSource
{
    QString name;    // what messages call it: its path, or "<stdin>"
    QString program; // without a leading byte-order mark
};

// Reads the script at path, "-" for standard input, of at most kMaxScriptOrSettingsBytes. Its
// bytes must be UTF-8, after a byte-order mark of UTF-8 if it has one, and hold neither a NUL
// nor a U+FEFF past the start, which the engine drops. False when they do not, with a message
// that places the first such byte: "NAME:LINE: ...", or "NAME:LINE:COLUMN: ..." for bytes
// that are not UTF-8. A pipe, a FIFO or a terminal is waited for until *stop is set.
bool readScript(const QString &path, StopFlag stop, ScriptSource *script, QString *error);

// The result of a function of the host's that the script calls, or the exception that the
// script's code that it ran has left, raised again as its own: the engine keeps the line of the
// first exception that leaves the script's code for a function until the host clears them, and
// would place a later uncaught one there even when the script caught this one.
QScriptValue passOnException(QScriptContext *context, QScriptEngine *engine,
                             const QScriptValue &result);

// The line, from 1, on which the unit at `position` of the program stands, its lines ending
// as the engine ends them: in LF, CRLF, a lone CR, U+2028 or U+2029.
int lineAt(QStringView program, int position);

// Puts in the engine's global object an `eval` and a `Function` that refuse code holding a
// U+FEFF with a SyntaxError: the engine would drop it from the code that it parses at run
// time too, and the text of the functions after it would no longer be theirs, which can crash
// it. Other code they run as the engine's own do, `Function` by handing it on, `eval` in the
// scope of the code that calls it (see the README for where that scope falls short).
void guardRunTimeCode(QScriptEngine *engine);
