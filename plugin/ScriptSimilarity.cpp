#include "ScriptSimilarity.h"

#include "DamerauLevenshtein.h"
#include "DiceCoefficient.h"
#include "JaroWinkler.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>
#include <QVariant>

namespace {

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

QString argumentText(QScriptContext *context, int index, int cut)
{
    QString text = context->argument(index).toString().simplified();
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
    call.a = argumentText(context, 0, cut);
    call.b = argumentText(context, 1, cut);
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
    object.setProperty(QStringLiteral("distance"), engine->newFunction(damerauLevenDistance, 3));
    object.setProperty(QStringLiteral("similarity"),
                       engine->newFunction(damerauLevenSimilarity, 2));
    return object;
}

QScriptValue constructJaroWinkler(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue object = newScriptObject<JaroWinklerWorkspace>(context, engine);
    object.setProperty(QStringLiteral("similarity"), engine->newFunction(jaroWinklerMethod, 2));
    return object;
}

QScriptValue constructDiceCoefficient(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValue object = newScriptObject<DiceWorkspace>(context, engine);
    object.setProperty(QStringLiteral("similarity"), engine->newFunction(diceMethod, 2));
    return object;
}

} // namespace

void registerSimilarityScriptFunctions(QScriptEngine *engine)
{
    QScriptValue global = engine->globalObject();
    global.setProperty(QStringLiteral("DamerauLeven"),
                       engine->newFunction(constructDamerauLeven, 0));
    global.setProperty(QStringLiteral("JaroWinkler"), engine->newFunction(constructJaroWinkler, 0));
    global.setProperty(QStringLiteral("DiceCoefficient"),
                       engine->newFunction(constructDiceCoefficient, 0));
}
