#pragma once

#include <pelquora/PelquoraPluginInterface.h>

#include <QObject>

// The library's entry point: the host's loader creates one of these and asks it, through
// PelquoraPluginInterface, for prototype actions and script constructors.
//
// Its metadata, settings.json, declares under "settings", by action type name and then by
// attribute, the whole-number and number settings whose values are told to lie among some
// items or within bounds, and what the action does with a value outside them, in words that
// end a warning: {"kind": "whole number" or "number", "items": [...], "outside": "..."}, or
// "least" and "below", "most" and "above" (inclusive bounds, either left open), and "nan" for
// a number with bounds. A host may warn of such values from it without creating anything;
// Pelquora ignores it.
class MyPelquoraBagOfWordPlugin : public QObject, public PelquoraPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PelquoraPluginInterface_iid FILE "settings.json")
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
