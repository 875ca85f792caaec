/*
 * Encodes a Z by trying its special rules in a fixed order and falling back to S. The first rule
 * that applies moves past its letters and ends the chain. A ZZ that no rule takes, as in "jazz",
 * gives one S and both letters are passed.
 */
#include "Metaphone3.h"

void Metaphone3::encodeZ()
{
    if (encodeZZ() || encodeZAsJ() || skipSilentZ() || encodeGermanZ() || encodeZH())
        return;
    add("S");
    current += letterAt(current + 1) == u'Z' ? 2 : 1;
}

// "pizza", "mozzarella", "pizzicato"
bool Metaphone3::encodeZZ()
{
    if (letterAt(current + 1) != u'Z')
        return false;
    const char16_t after = letterAt(current + 2);
    if (!((after == u'I' || after == u'O' || after == u'A') && current + 2 == last) &&
        !at(-2, "MOZZARELL", "PIZZICATO", "PUZZONLAN"))
        return false;
    addWithAlternate("TS", "S");
    current += 2;
    return true;
}

// "azure", "brazier", "zsa zsa"; not "vizier"
bool Metaphone3::encodeZAsJ()
{
    const bool zsa = at(0, "ZSA");
    if (!(current == 1 && beginsWith("AZUR")) && !(at(0, "ZIER") && !at(-2, "VIZIER")) && !zsa)
        return false;
    addWithAlternate("J", "S");
    // The J stands for Z and S together in ZSA, so the S is passed too and never reaches encodeS.
    current += zsa ? 2 : 1;
    return true;
}

// "chez", "rendezvous"
bool Metaphone3::skipSilentZ()
{
    if (!(current == 3 && beginsWith("CHEZ")) && !at(-5, "RENDEZ"))
        return false;
    // Nothing is appended, but true must be returned, or encodeZ would go on to add an S.
    current += 1;
    return true;
}

// "nazi", "mozart", "holz", "venezia", "zeitgeist" inside a word; S after T ("fitz")
bool Metaphone3::encodeGermanZ()
{
    // tailFrom(0) is the whole word, so an SCH counts wherever it stands, before or after the Z.
    const bool applies =
        is("NAZI") || at(-2, "NAZIFY", "MOZART") || at(-3, "HOLZ", "HERZ", "MERZ", "FITZ") ||
        (at(-3, "GANZ") && !isVowelAt(current + 1)) || at(-4, "STOLZ", "PRINZ") ||
        at(-4, "VENEZIA") || at(-3, "HERZOG") ||
        (tailFrom(0).contains(QLatin1String("SCH")) && !endsWith("IZE", "OZE", "ZEL")) ||
        (current >= 1 && at(0, "ZEIT")) || at(-3, "WEIZ");
    if (!applies)
        return false;
    add(current > 0 && letterAt(current - 1) == u'T' ? "S" : "TS");
    current += 1;
    return true;
}

// "zhivago"
bool Metaphone3::encodeZH()
{
    if (letterAt(current + 1) != u'H')
        return false;
    add("J");
    current += 2;
    return true;
}
