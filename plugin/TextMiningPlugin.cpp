/*
 * Gives the host a new action for each known index, built from an empty node, and hands its script
 * engine on to the similarity constructors. Neither method keeps any state between calls.
 */
#include "TextMiningPlugin.h"

#include "ScriptSimilarity.h"
#include "bagofword/ActionBagOfWord.h"
#include "correctspelling/ActionCorrectSpelling.h"
#include "detectlang/ActionDetectLang.h"
#include "phonetic/ActionPhoneticEncoding.h"
#include "transliterate/ActionUnidecode.h"

#include <new>

ActionItem *MyPelquoraBagOfWordPlugin::createAction(int index, unsigned int)
{
    const XMLNode empty = XMLNode::emptyNode();
    switch (index) {
    case 0:
        // When the object's memory cannot be had, the nothrow form gives null, the same answer as
        // for an unknown index, so a caller has one check for both.
        return new (std::nothrow) ActionCorrectSpelling(empty, nullptr);
    case 1:
        return new (std::nothrow) ActionPhoneticEncoding(empty, nullptr);
    case 2:
        return new (std::nothrow) ActionDetectLang(empty, nullptr);
    case 3:
        return new (std::nothrow) ActionBagOfWord(empty, nullptr);
    case 4:
        return new (std::nothrow) ActionUnidecode(empty, nullptr);
    default:
        return nullptr;
    }
}

void MyPelquoraBagOfWordPlugin::registerScriptFunctions(QScriptEngine *engine, unsigned int)
{
    registerSimilarityScriptFunctions(engine);
}

// The verification text that a Qt 4 loader compares with its own build.
extern "C" Q_DECL_EXPORT const char *qt_plugin_query_verification_data()
{
    // Lines of key=value parted by a newline, in one literal that outlives every call, so the
    // returned pointer stays valid while the library is loaded.
    return "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.8.7\ndebug=false\n"
           "buildkey=Windows x64 msvc release full-config";
}
