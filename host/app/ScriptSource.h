#pragma once

#include <QString>
#include <QStringView>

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
// that are not UTF-8.
bool readScript(const QString &path, ScriptSource *script, QString *error);

// The line, from 1, on which the unit at `position` of the program stands, its lines ending
// as the engine ends them: in LF, CRLF, a lone CR, U+2028 or U+2029.
int lineAt(QStringView program, int position);
