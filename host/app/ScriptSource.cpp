#include "ScriptSource.h"

#include "Commands.h"
#include "FileIo.h"
#include "SettingsText.h"
#include "Utf8.h"

#include <pelquora/MessageQuotes.h>

#include <QScriptContext>
#include <QScriptContextInfo>
#include <QScriptEngine>
#include <memory>
#include <new>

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
// UTF-32 are named by their marks, or by the NUL bytes of their ASCII without one).
bool decode(const QByteArray &bytes, ScriptSource *script, QString *error)
{
    int mark = 0;
    const QString encoding = byteOrderMark(bytes, &mark);
    const char *wide = encoding.isEmpty() ? unmarkedWideEncoding(bytes) : nullptr;
    if ((!encoding.isEmpty() && encoding != QLatin1String("UTF-8")) || wide) {
        const QString what =
            wide
                ? QStringLiteral("looks like %1 without a byte-order mark").arg(QLatin1String(wide))
                : QStringLiteral("begins with the byte-order mark of %1").arg(encoding);
        *error = QStringLiteral("%1:1: %2, but a script is read as UTF-8")
                     .arg(quotedLine(script->name), what);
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
                 .arg(quotedLine(script->name), QString::number(place.line),
                      QString::number(place.column));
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
        *error = QStringLiteral("%1:%2: %3")
                     .arg(quotedLine(script.name), QString::number(lineAt(program, i)), what);
        return false;
    }
    return true;
}

// Code for eval or Function that holds a U+FEFF: a SyntaxError, and true.
bool refuseDroppedMark(QScriptContext *context, const QString &code)
{
    if (!code.contains(QChar(0xFEFF)))
        return false;
    context->throwError(QScriptContext::SyntaxError,
                        QStringLiteral("the code holds a U+FEFF, which the script engine drops; "
                                       "write \\uFEFF in its strings or leave it out"));
    return true;
}

// The code evaluated as a direct call of eval in the caller's code would evaluate it: with
// the caller's scope, its variables and `this`, and declaring what it declares there. A caller
// that is a native function (Array.prototype.map, say) has the global scope. The context is
// eval's own.
QScriptValue evaluateInScopeOf(QScriptContext *context, QScriptEngine *engine, const QString &code)
{
    QScriptContext *caller = context->parentContext();
    const bool native =
        caller->callee().isFunction() &&
        QScriptContextInfo(caller).functionType() == QScriptContextInfo::NativeFunction;
    const QScriptValue global = engine->globalObject();
    const QScriptValueList chain = native ? QScriptValueList{global} : caller->scopeChain();
    const QScriptValue activation = native ? global : caller->activationObject();
    const QScriptValue self = native ? global : caller->thisObject();

    // With the stack used up, the engine has no room for another context.
    QScriptContext *scope = engine->pushContext();
    if (!scope)
        return context->throwError(QScriptContext::RangeError,
                                   QStringLiteral("Maximum call stack size exceeded."));
    // Popped however the evaluation ends, memory that runs out in it included.
    const std::unique_ptr<QScriptEngine, void (*)(QScriptEngine *)> popped(
        engine, [](QScriptEngine *e) { e->popContext(); });
    scope->setActivationObject(activation);
    // The global object is `this` to a new context already; set, it would be a stand-in.
    if (!self.strictlyEquals(global))
        scope->setThisObject(self);
    // The chain runs from the innermost scope to the global object, which the new context has.
    for (int i = chain.size() - 2; i >= 0; --i) {
        if (!chain[i].strictlyEquals(activation))
            scope->pushScope(chain[i]);
    }
    return engine->evaluate(code);
}

// An array written in JSON, read as data: the engine's own eval reads one so, without its
// parser, which gives up on one of some hundreds of thousands of elements. `parse` is the
// engine's JSON.parse. False, with nothing thrown, for other code.
bool readJsonArray(QScriptEngine *engine, QScriptValue parse, const QString &code,
                   QScriptValue *value)
{
    int i = 0;
    while (i < code.size() && QStringView(u" \t\n\r").contains(code[i]))
        ++i;
    if (i == code.size() || code[i] != QLatin1Char('['))
        return false;
    *value = parse.call(QScriptValue(), QScriptValueList{code});
    if (!engine->hasUncaughtException())
        return true;
    engine->clearExceptions();
    return false;
}

// The callee's data holds the engine's JSON.parse and EvalError, as they were before the
// script could change them.
QScriptValue checkedEval(QScriptContext *context, QScriptEngine *engine)
{
    const QScriptValue builtIns = context->callee().data();
    // As the engine's own eval, which is no constructor, and which no other `this` may call.
    if (context->isCalledAsConstructor())
        return context->throwError(QScriptContext::TypeError,
                                   QStringLiteral("eval is not a constructor"));
    if (!context->thisObject().strictlyEquals(engine->globalObject()))
        return context->throwValue(builtIns.property(QStringLiteral("EvalError"))
                                       .construct(QScriptValueList{QStringLiteral(
                                           "The \"this\" value passed to eval must be the "
                                           "global object from which eval originated")}));
    const QScriptValue code = context->argument(0);
    if (!code.isString())
        return code;
    const QString text = code.toString();
    QScriptValue value;
    if (refuseDroppedMark(context, text) ||
        readJsonArray(engine, builtIns.property(QStringLiteral("parse")), text, &value))
        return value;
    return evaluateInScopeOf(context, engine, text);
}

// The engine's own Function, which is the callee's data, given the arguments as strings.
QScriptValue checkedFunction(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValueList parts;
    for (int i = 0; i < context->argumentCount(); ++i) {
        const QString part = context->argument(i).toString();
        if (engine->hasUncaughtException() || refuseDroppedMark(context, part))
            return engine->undefinedValue();
        parts.append(part);
    }
    return context->callee().data().construct(parts);
}

// A call that cannot get its memory fails as the script's error: the exception would otherwise
// cross the engine's own frames and end the program.
template <QScriptEngine::FunctionSignature function>
QScriptValue guarded(QScriptContext *context, QScriptEngine *engine)
{
    try {
        return passOnException(context, engine, function(context, engine));
    } catch (const std::bad_alloc &) {
        return context->throwError(QStringLiteral("not enough memory"));
    }
}

// Gives the global object's property the value, as a built-in one has it: not enumerated. (The
// global object keeps no flags given to setProperty.)
void defineBuiltIn(QScriptEngine *engine, const QString &name, const QScriptValue &value)
{
    QScriptValue descriptor = engine->newObject();
    descriptor.setProperty(QStringLiteral("value"), value);
    descriptor.setProperty(QStringLiteral("writable"), true);
    descriptor.setProperty(QStringLiteral("enumerable"), false);
    QScriptValue define = engine->globalObject()
                              .property(QStringLiteral("Object"))
                              .property(QStringLiteral("defineProperty"));
    define.call(QScriptValue(), QScriptValueList{engine->globalObject(), name, descriptor});
}

} // namespace

bool readScript(const QString &path, StopFlag stop, ScriptSource *script, QString *error)
{
    QByteArray bytes;
    const bool standardInput = path == QLatin1String("-");
    script->name = standardInput ? QStringLiteral("<stdin>") : path;
    if (!(standardInput ? readBoundedStandardInput(kMaxScriptOrSettingsBytes, &bytes, error, stop)
                        : readBoundedFile(path, kMaxScriptOrSettingsBytes, &bytes, error, stop)))
        return false;
    return decode(bytes, script, error) && refuseUnreadCharacters(*script, error);
}

QScriptValue passOnException(QScriptContext *context, QScriptEngine *engine,
                             const QScriptValue &result)
{
    if (!engine->hasUncaughtException())
        return result;
    const QScriptValue thrown = engine->uncaughtException();
    engine->clearExceptions();
    return context->throwValue(thrown);
}

int lineAt(QStringView program, int position)
{
    return placeAt(program, position).line;
}

void guardRunTimeCode(QScriptEngine *engine)
{
    const QScriptValue global = engine->globalObject();
    QScriptValue eval = engine->newFunction(guarded<checkedEval>, 1);
    QScriptValue builtIns = engine->newObject();
    builtIns.setProperty(QStringLiteral("parse"),
                         global.property(QStringLiteral("JSON")).property(QStringLiteral("parse")));
    builtIns.setProperty(QStringLiteral("EvalError"), global.property(QStringLiteral("EvalError")));
    eval.setData(builtIns);
    defineBuiltIn(engine, QStringLiteral("eval"), eval);
    // Function.prototype.constructor, the constructor of every function, becomes the checked
    // one too, and the checked one's prototype is Function.prototype, for instanceof.
    const QScriptValue original = global.property(QStringLiteral("Function"));
    const QScriptValue prototype = original.property(QStringLiteral("prototype"));
    QScriptValue checked = engine->newFunction(guarded<checkedFunction>, prototype, 1);
    checked.setData(original);
    defineBuiltIn(engine, QStringLiteral("Function"), checked);
}
