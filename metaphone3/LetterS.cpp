/*
 * Codes an S by offering it to a chain of rules and stopping at the first that returns true. That
 * rule has already moved `current` and added whatever keys are due, which for a silent S is none.
 * A plain S is added only when every rule declines.
 */
#include "Metaphone3.h"

void Metaphone3::encodeS()
{
    // The order matters: "muscle" must reach encodeSTL, and "school" encodeSCH, before encodeSC,
    // which takes whatever starts with SC.
    if (encodeSKJ() || encodeInitialSW() || encodeWordInitialSJ() || encodeFrenchFinalS() ||
        skipSilentSInFrenchName() || skipSilentSInIsle() || encodeSTL() || encodeSInChristmas() ||
        encodeSTHM() || encodeSTEN() || encodeSInSugar() || encodeSH() || encodeSCH() ||
        encodeSURE() || encodeSUA() || encodeSSION() || encodeSSIA() || encodeSIA() ||
        encodeSION() || encodeSZ() || encodeSC() || encodeSIER() || encodeSEAN())
        return;
    add("S");
    // A doubled S is one sound, unless the second one begins an SH ("misshapen").
    if (letterAt(current + 1) == u'S')
        current += at(1, "SH") ? 1 : 2;
    else
        current += 1;
}

// "skjold", "skjutt"
bool Metaphone3::encodeSKJ()
{
    if (!at(0, "SKJO", "SKJU"))
        return false;
    add("X");
    current += 3;
    return true;
}

// "swanson" (alternate SV), "swartz" (alternate XV)
bool Metaphone3::encodeInitialSW()
{
    if (current != 0)
        return false;
    // "swarthout" also begins with SWART, so the SV names have to be tested first.
    if (startsWithSvName())
        addWithAlternate("S", "SV");
    else if (startsWithShvName())
        addWithAlternate("S", "XV");
    else
        return false;
    current += 2;
    return true;
}

// "sjoberg"
bool Metaphone3::encodeWordInitialSJ()
{
    if (current != 0 || !beginsWith("SJ"))
        return false;
    add("X");
    current += 2;
    return true;
}

bool Metaphone3::startsWithSvName() const
{
    return beginsWith("SWANSON", "SWENSON", "SWINSON", "SWENSEN", "SWOBODA", "SWIDERSKI",
                      "SWARTHOUT", "SWEARENGIN");
}

bool Metaphone3::startsWithShvName() const
{
    return beginsWith("SWART", "SWIGER", "SWITZER", "SWANGER", "SWIGART", "SWIHART", "SWEITZER",
                      "SWATZELL", "SWINDLER", "SWINEHART", "SWEARINGEN");
}
