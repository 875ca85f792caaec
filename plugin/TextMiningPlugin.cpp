#include "TextMiningPlugin.h"

#include "correctspelling/ActionCorrectSpelling.h"

#include <new>

ActionItem *MyPelquoraBagOfWordPlugin::createAction(int index, unsigned int)
{
    const XMLNode empty = XMLNode::emptyNode();
    switch (index) {
    case 0:
        return new (std::nothrow) ActionCorrectSpelling(empty, nullptr);
    default:
        return nullptr;
    }
}

void MyPelquoraBagOfWordPlugin::registerScriptFunctions(QScriptEngine *, unsigned int) {}

// The verification text that a Qt 4 loader compares with its own build.
extern "C" Q_DECL_EXPORT const char *qt_plugin_query_verification_data()
{
    return "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.8.7\ndebug=false\n"
           "buildkey=Windows x64 msvc release full-config";
}
