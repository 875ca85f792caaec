#pragma once

#include "FileIo.h"

#include <QByteArray>
#include <QScriptValue>
#include <QString>
#include <QStringList>
#include <QStringView>

class QScriptEngine;

// What a script prints, on its way to standard output in blocks of 64 KiB. On a terminal each
// line goes out as it is printed, for whoever watches it; elsewhere a block goes out once it is
// full, and what waits goes out on flush(). A wait for a full output goes on until *stop is
// set, and after that as long as the reader takes the rest within a second. Once a write has
// failed nothing more is written, and error() tells why.
class ScriptOutput
{
public:
    explicit ScriptOutput(StopFlag stop);

    // Writes the parts as one line, separated by spaces, in UTF-8, a lone surrogate as U+FFFD.
    // False once a write has failed.
    bool printLine(const QStringList &parts);
    // Writes what waits; false once a write has failed.
    bool flush();
    QString error() const { return error_; }

private:
    bool append(QStringView text);

    const StopFlag stop_;
    const bool terminal_;
    QByteArray pending_;
    QString error_;
};

// The script's print function, which writes its arguments into the output as one line. A
// conversion of an argument that throws prints nothing, and the exception goes on; memory
// that cannot be had is the script's error; a failed write ends the script.
QScriptValue newPrintFunction(QScriptEngine *engine, ScriptOutput *output);
