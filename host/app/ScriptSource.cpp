#include "ScriptSource.h"

#include "Commands.h"
#include "FileIo.h"
#include "SettingsText.h"
#include "Utf8.h"

namespace {

// Where a unit of the program stands, as an editor shows it: the line, and the character in
// it, a surrogate pair being one, both from 1.
struct Place
{
    int line = 1;
    int column = 1;
};

bool endsLine(QStringView program, int i)
{
    const char16_t c = program[i].unicode();
    return c == u'\n' || c == u'\x2028' || c == u'\x2029' ||
           (c == u'\r' && (i + 1 == program.size() || program[i + 1] != u'\n'));
}

Place placeAt(QStringView program, int position)
{
    Place place;
    for (int i = 0; i < position; ++i) {
        if (endsLine(program, i)) {
            ++place.line;
            place.column = 1;
        } else if (!(program[i].isLowSurrogate() && i > 0 && program[i - 1].isHighSurrogate())) {
            ++place.column;
        }
    }
    return place;
}

// The script's bytes as text; false, with a message, when they are not UTF-8 (UTF-16 and
// UTF-32 are named by their marks).
bool decode(const QByteArray &bytes, ScriptSource *script, QString *error)
{
    int mark = 0;
    const QString encoding = byteOrderMark(bytes, &mark);
    if (!encoding.isEmpty() && encoding != QLatin1String("UTF-8")) {
        *error = QStringLiteral("%1:1: begins with the byte-order mark of %2, but a script is "
                                "read as UTF-8")
                     .arg(script->name, encoding);
        return false;
    }
    const char *text = bytes.constData() + mark;
    long valid = 0;
    if (Utf8::toQString(text, bytes.size() - mark, &script->program, &valid))
        return true;
    QString before;
    Utf8::toQString(text, valid, &before);
    const Place place = placeAt(before, before.size());
    *error = QStringLiteral("%1:%2:%3: not valid UTF-8")
                 .arg(script->name)
                 .arg(place.line)
                 .arg(place.column);
    return false;
}

// A NUL is no text, and a U+FEFF the engine drops: the first of them in the text is refused.
bool refuseUnreadCharacters(const ScriptSource &script, QString *error)
{
    const QString &program = script.program;
    for (int i = 0; i < program.size(); ++i) {
        const char16_t c = program[i].unicode();
        if (c != 0 && c != 0xFEFF)
            continue;
        const QString what = c == 0 ? QStringLiteral("a NUL, which is no text; write \\0 in a "
                                                     "string or leave it out")
                                    : QStringLiteral("a U+FEFF past the start, which the script "
                                                     "engine drops; write \\uFEFF in a string "
                                                     "or leave it out");
        *error = QStringLiteral("%1:%2: %3").arg(script.name).arg(lineAt(program, i)).arg(what);
        return false;
    }
    return true;
}

} // namespace

bool readScript(const QString &path, ScriptSource *script, QString *error)
{
    QByteArray bytes;
    const bool standardInput = path == QLatin1String("-");
    script->name = standardInput ? QStringLiteral("<stdin>") : path;
    if (!(standardInput ? readBoundedStandardInput(kMaxScriptOrSettingsBytes, &bytes, error)
                        : readBoundedFile(path, kMaxScriptOrSettingsBytes, &bytes, error)))
        return false;
    return decode(bytes, script, error) && refuseUnreadCharacters(*script, error);
}

int lineAt(QStringView program, int position)
{
    return placeAt(program, position).line;
}
