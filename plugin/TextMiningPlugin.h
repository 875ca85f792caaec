#pragma once

#include <pelquora/PelquoraPluginInterface.h>

#include <QObject>

// The library's entry point: the host's loader creates one of these and asks it, through
// PelquoraPluginInterface, for prototype actions and script constructors.
class MyPelquoraBagOfWordPlugin : public QObject, public PelquoraPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PelquoraPluginInterface_iid)
    Q_INTERFACES(PelquoraPluginInterface)

public:
    // Index 0 CorrectSpelling, 1 PhoneticEncoding, 2 DetectLang, 3 BagOfWord,
    // 4 Transliterate; null for any other index.
    ActionItem *createAction(int index, unsigned int flags) override;
    // Adds the DamerauLeven, JaroWinkler and DiceCoefficient constructors to the engine's
    // global object.
    void registerScriptFunctions(QScriptEngine *engine, unsigned int flags) override;
    double getInterfaceVersion() override { return 4.03; }
    int reservedQuery4() override { return 0; }
    int reservedQuery5() override { return 0; }
    int readXMLNode(XMLNode) override { return 0; }
};
