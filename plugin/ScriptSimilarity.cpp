#include "ScriptSimilarity.h"

#include "DamerauLevenshtein.h"
#include "DiceCoefficient.h"
#include "JaroWinkler.h"
#include "SimplifiedPrefix.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptString>
#include <QScriptValue>
#include <QVariant>

#include <new>

namespace {

// Units of a long string argument read at a time.
constexpr int kChunk = 4096;

// A shared handle on a workspace, counted by the workspace's own `ref`.
template <typename Workspace> using Handle = QExplicitlySharedDataPointer<Workspace>;

template <typename Workspace> struct ScriptName;
template <> struct ScriptName<DamerauLevenWorkspace>
{
    static constexpr const char *constructor = "DamerauLeven";
    static constexpr const char *metaType = "PelquoraDamerauLeven";
};
template <> struct ScriptName<JaroWinklerWorkspace>
{
    static constexpr const char *constructor = "JaroWinkler";
    static constexpr const char *metaType = "PelquoraJaroWinkler";
};
template <> struct ScriptName<DiceWorkspace>
{
    static constexpr const char *constructor = "DiceCoefficient";
    static constexpr const char *metaType = "PelquoraDiceCoefficient";
};

template <typename Workspace> int handleTypeId()
{
    static const int id = qRegisterMetaType<Handle<Workspace>>(ScriptName<Workspace>::metaType);
    return id;
}

// The two strings of a method call, read after its workspace has been found.
template <typename Workspace> struct MethodCall
{
    Handle<Workspace> workspace;
    QString a;
    QString b;
};

// The name "length" as a handle of `engine`. Looking a name up from its text costs more than a
// short comparison, so the handle is made once and kept while the same engine asks; a handle
// turns invalid with its engine, so an engine made later at the same address gets its own.
const QScriptString &lengthName(QScriptEngine *engine)
{
    thread_local QScriptEngine *owner = nullptr;
    thread_local QScriptString name;
    if (owner != engine || !name.isValid()) {
        name = engine->toStringHandle(QStringLiteral("length"));
        owner = engine;
    }
    return name;
}

// The first `cut` units of a long string's simplified form, read a chunk at a time until the cut
// is reached, so that the string is never copied whole. The chunks come from the engine's own
// `substring`, which the method holds as its data (a script cannot replace it).
QString cutPrefix(QScriptValue substring, const QScriptValue &text, qint64 length, int cut)
{
    SimplifiedPrefix prefix(cut);
    for (qint64 from = 0; from < length && !prefix.full(); from += kChunk)
        prefix.add(substring.call(text, {double(from), double(from + kChunk)}).toString());
    return prefix.text();
}

// The argument as the measure sees it: as text, simplified, and cut to its first `cut` units when
// `cut` is positive. A string longer than a chunk is read only as far as the cut; a shorter one,
// or a value of another type, is converted whole, which costs less than reading it in chunks.
QString argumentText(QScriptContext *context, const QScriptValue &value, int cut)
{
    if (cut > 0 && value.isString()) {
        QScriptEngine *engine = context->engine();
        const QScriptValue text = engine->toObject(value);
        const qint64 length = text.property(lengthName(engine)).toUInt32();
        const QScriptValue substring = length > kChunk ? context->callee().data() : QScriptValue();
        if (substring.isFunction())
            return cutPrefix(substring, text, length, cut);
    }
    QString text = value.toString().simplified();
    if (cut > 0)
        text.truncate(cut);
    return text;
}

// Reads the call's workspace and its first two arguments, cut to `cut` units when `cut` is
// positive; throws the script error and answers false when they are not there.
template <typename Workspace>
bool readCall(QScriptContext *context, const char *missing, int cut, MethodCall<Workspace> &call)
{
    const QScriptValue self = context->thisObject();
    if (self.isVariant()) {
        const QVariant variant = self.toVariant();
        if (variant.userType() == handleTypeId<Workspace>())
            call.workspace = *static_cast<const Handle<Workspace> *>(variant.constData());
    }
    if (context->argumentCount() < 2) {
        context->throwError(QString::fromLatin1(missing));
        return false;
    }
    if (!call.workspace) {
        context->throwError(QStringLiteral("this object was not made by %1")
                                .arg(QLatin1String(ScriptName<Workspace>::constructor)));
        return false;
    }
    // Both from one arguments object, which `argument` would look up again for each.
    const QScriptValue arguments = context->argumentsObject();
    call.a = argumentText(context, arguments.property(0), cut);
    call.b = argumentText(context, arguments.property(1), cut);
    return true;
}

QScriptValue damerauLevenDistance(QScriptContext *context, QScriptEngine *)
{
    MethodCall<DamerauLevenWorkspace> call;
    if (!readCall(context, "missing 2 or 3 parameters", DamerauLevenWorkspace::maxLength, call))
        return QScriptValue();
    const int max = context->argumentCount() >= 3 ? context->argument(2).toInt32() : 1000;
    return QScriptValue(damerauLevenshteinDistance(*call.workspace, call.a, call.b, max));
}

QScriptValue damerauLevenSimilarity(QScriptContext *context, QScriptEngine *)
{
    MethodCall<DamerauLevenWorkspace> call;
    if (!readCall(context, "missing 2 parameters", DamerauLevenWorkspace::maxLength, call))
        return QScriptValue();
    return QScriptValue(damerauLevenshteinSimilarity(*call.workspace, call.a, call.b));
}

QScriptValue jaroWinklerMethod(QScriptContext *context, QScriptEngine *)
{
    MethodCall<JaroWinklerWorkspace> call;
    if (!readCall(context, "missing 2 parameters", JaroWinklerWorkspace::maxLength, call))
        return QScriptValue();
    return QScriptValue(jaroWinklerSimilarity(*call.workspace, call.a, call.b));
}

QScriptValue diceMethod(QScriptContext *context, QScriptEngine *)
{
    MethodCall<DiceWorkspace> call;
    if (!readCall(context, "missing 2 parameters", 0, call))
        return QScriptValue();
    const std::optional<double> similarity = diceCoefficient(*call.workspace, call.a, call.b);
    if (!similarity) {
        context->throwError(QStringLiteral("not enough memory to compare strings of %1 units")
                                .arg(std::max(call.a.size(), call.b.size())));
        return QScriptValue();
    }
    return QScriptValue(*similarity);
}

// A call that cannot get its memory fails as the script's error: the exception would otherwise
// cross the engine's own frames and end the program. An exception that the script's code left
// (a toString of an argument) is raised again as the call's own: the engine keeps the line of
// the first exception that leaves the script's code for a function until it is cleared, and
// would place a later uncaught one there even when the script caught this one.
template <QScriptEngine::FunctionSignature function>
QScriptValue guarded(QScriptContext *context, QScriptEngine *engine)
{
    try {
        const QScriptValue result = function(context, engine);
        if (!engine->hasUncaughtException())
            return result;
        const QScriptValue thrown = engine->uncaughtException();
        engine->clearExceptions();
        return context->throwValue(thrown);
    } catch (const std::bad_alloc &) {
        context->throwError(QStringLiteral("not enough memory"));
        return QScriptValue();
    }
}

// A method of the object under construction; it shares the constructor's data.
QScriptValue newMethod(QScriptContext *context, QScriptEngine *engine,
                       QScriptEngine::FunctionSignature function, int length)
{
    QScriptValue method = engine->newFunction(function, length);
    method.setData(context->callee().data());
    return method;
}

// The object under construction when called with `new`, else a new one, holding a fresh
// workspace.
template <typename Workspace>
QScriptValue newScriptObject(QScriptContext *context, QScriptEngine *engine)
{
    const Handle<Workspace> handle(new Workspace);
    const QVariant variant(handleTypeId<Workspace>(), &handle);
    if (context->isCalledAsConstructor())
        return engine->newVariant(context->thisObject(), variant);
    return engine->newVariant(variant);
}

QScriptValue constructDamerauLeven(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue object = newScriptObject<DamerauLevenWorkspace>(context, engine);
    object.setProperty(QStringLiteral("distance"),
                       newMethod(context, engine, guarded<damerauLevenDistance>, 3));
    object.setProperty(QStringLiteral("similarity"),
                       newMethod(context, engine, guarded<damerauLevenSimilarity>, 2));
    return object;
}

QScriptValue constructJaroWinkler(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue object = newScriptObject<JaroWinklerWorkspace>(context, engine);
    object.setProperty(QStringLiteral("similarity"),
                       newMethod(context, engine, guarded<jaroWinklerMethod>, 2));
    return object;
}

QScriptValue constructDiceCoefficient(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue object = newScriptObject<DiceWorkspace>(context, engine);
    object.setProperty(QStringLiteral("similarity"),
                       newMethod(context, engine, guarded<diceMethod>, 2));
    return object;
}

} // namespace

void registerSimilarityScriptFunctions(QScriptEngine *engine)
{
    QScriptValue global = engine->globalObject();
    const QScriptValue substring = global.property(QStringLiteral("String"))
                                       .property(QStringLiteral("prototype"))
                                       .property(QStringLiteral("substring"));
    const auto constructor = [&](const char *name, QScriptEngine::FunctionSignature function) {
        QScriptValue made = engine->newFunction(function, 0);
        made.setData(substring);
        global.setProperty(QLatin1String(name), made);
    };
    constructor("DamerauLeven", guarded<constructDamerauLeven>);
    constructor("JaroWinkler", guarded<constructJaroWinkler>);
    constructor("DiceCoefficient", guarded<constructDiceCoefficient>);
}
