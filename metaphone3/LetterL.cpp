// L: silent, said as L or R, and with `encodeVowels` the vowel fragment of a syllabic L.
#include "Metaphone3.h"

void Metaphone3::encodeL()
{
    const int pos = current;
    encodeVowelBeforeFinalL();
    if (encodeILELY() || encodeLInColonel() || skipSilentLTInAult() || skipSilentFinalLInEuil() ||
        skipSilentLXInOulx() || encodeLMLN() || skipSilentLBeforeKFV() || encodeOULD() ||
        advanceOverL())
        return;
    addLFragment(pos);
}

// Names such as "Riedl" and "Nagl": a vowel is heard before the final L
void Metaphone3::encodeVowelBeforeFinalL()
{
    if (encodeVowels && current == last && at(-1, "D", "G", "T"))
        add("A");
}

// A word ending in ILELY gives one L for its two
bool Metaphone3::encodeILELY()
{
    if (!at(-1, "ILELY") || current + 3 != last)
        return false;
    add("L");
    current += 3;
    return true;
}

// "colonel"
bool Metaphone3::encodeLInColonel()
{
    if (!at(-2, "COLONEL"))
        return false;
    add("R");
    current += 2;
    return true;
}

// French "Renault", "Thibault"; not "assault", "somersault"
bool Metaphone3::skipSilentLTInAult()
{
    if (current < 4 ||
        !(at(-3, "RAULT", "NAULT", "BAULT", "SAULT", "GAULT", "CAULT") ||
          at(-4, "REAULT", "RIAULT", "NEAULT", "BEAULT")) ||
        isInflectedFormOf("ASSAULT") || at(-8, "SOMERSAULT") || at(-9, "SUMMERSAULT"))
        return false;
    current += 2;
    return true;
}

// "Auteuil", "Breteuil"
bool Metaphone3::skipSilentFinalLInEuil()
{
    if (!at(-3, "EUIL") || current != last)
        return false;
    ++current;
    return true;
}

// French names ending in OULX
bool Metaphone3::skipSilentLXInOulx()
{
    if (!at(-2, "OULX") || current + 1 != last)
        return false;
    current += 2;
    return true;
}

// "calm", "psalm", "Lincoln", "almond"; but "Palmer", "Balmoral"
bool Metaphone3::encodeLMLN()
{
    if (!at(0, "LM", "LN"))
        return false;
    const bool silent = at(-2, "COLN", "CALM", "BALM", "MALM", "PALM") ||
                        (at(-1, "OLM") && current + 1 == last) || at(-3, "PSALM", "QUALM") ||
                        at(-2, "SALMON", "HOLMES") || at(-1, "ALMOND") ||
                        (current == 1 && beginsWith("ALMS"));
    const bool kept =
        at(2, "A") || at(-2, "BALMO") || at(-2, "PALMER", "PALMOR", "BALMER") || at(-3, "THALM");
    if (!silent || kept)
        add("L");
    ++current;
    return true;
}

// "walk", "half", "halve", "chalk", "solder"; not "polka", "salver", "balkan"
bool Metaphone3::skipSilentLBeforeKFV()
{
    const bool silent = at(-2, "WALK", "YOLK", "FOLK", "HALF", "TALK", "CALF", "BALK", "CALK") ||
                        (at(-2, "POLK") && !at(-2, "POLKA")) ||
                        (at(-2, "HALV") && !at(-2, "HALVA", "HALVO")) ||
                        (at(-3, "CAULK", "CHALK", "BAULK", "FAULK") && !at(-4, "SCHALK")) ||
                        (at(-2, "SALVE", "CALVE", "SOLDER") && !at(-2, "SALVER", "CALVER"));
    if (!silent || at(-5, "GONSALVES", "GONCALVES") || at(-2, "BALKAN", "TALKAL") ||
        at(-3, "CHALF"))
        return false;
    ++current;
    return true;
}

// "would", "could", "should": the L is silent and the D is encoded here; not "shoulder"
bool Metaphone3::encodeOULD()
{
    if (!(at(-3, "WOULD", "COULD") || (at(-4, "SHOULD") && !at(-4, "SHOULDER"))))
        return false;
    addExactApprox("D", "T");
    current += 2;
    return true;
}

bool Metaphone3::advanceOverL()
{
    if (letterAt(current + 1) != u'L') {
        ++current;
        return false;
    }
    if (skipSilentFrenchLL() || encodeSpanishLL())
        return true;
    current += 2;
    return false;
}

// "tortilla", "ratatouille", "Guillaume", "Robillard", "merveille"
bool Metaphone3::skipSilentFrenchLL()
{
    const bool silent = at(-5, "TORTILLA") || at(-8, "RATATOUILLE") ||
                        (beginsWith("GUILL", "VEILL", "GAILL") &&
                         !(at(-3, "GUILLOT", "GUILLOR", "GUILLEN") || is("GUILL"))) ||
                        beginsWith("BROUILL", "GREMILL", "ROBILL") ||
                        (at(-2, "EILLE") && current + 2 == last && !at(-5, "REVEILLE"));
    if (!silent)
        return false;
    current += 2;
    return true;
}

// "Cabrillo", "villa", "Gallardo", "llamas": the LL said as L or Y in Spanish
bool Metaphone3::encodeSpanishLL()
{
    const bool spanish =
        (current + 3 == length && at(-1, "ILLO", "ILLA", "ALLE")) ||
        (endsWith("AS", "OS", "A", "O") && at(-1, "AL", "IL") && !at(-1, "ALLA")) ||
        beginsWith("VILLE", "VILLA") ||
        beginsWith("GALLARDO", "VALLADAR", "MAGALLAN", "CAVALLAR", "BALLASTE") || beginsWith("LLA");
    if (!spanish)
        return false;
    add("L");
    current += 2;
    return true;
}

void Metaphone3::addLFragment(int pos)
{
    if (!encodeSyllabicLE(pos) && !encodeLE(pos))
        add("L");
}

// "table", "battlement": a vowel is heard before the L, and the E after it is left to the E rules
bool Metaphone3::encodeSyllabicLE(int pos)
{
    if (!encodeVowels || pos < 2)
        return false;
    if (isVowelAt(pos - 1) || letterAt(pos + 1) != u'E' || atIndex(pos - 1, "L", "R") ||
        isVowelAt(pos + 2))
        return false;
    if (beginsWith("ECCLESI", "COMPLEC", "COMPLEJ", "ROBLEDO") || beginsWith("MCCLE", "MCLEL") ||
        beginsWith("EMBLEM", "KADLEC"))
        return false;
    if (pos + 2 == last && atIndex(pos, "LET"))
        return false;
    if (atIndex(pos, "LETTING") ||
        atIndex(pos, "LETELY", "LETTER", "LETION", "LETIAN", "LETING", "LETORY") ||
        atIndex(pos, "LETUS", "LETIV") ||
        atIndex(pos, "LESS", "LESQ", "LECT", "LEDG", "LETE", "LETH", "LETS", "LETT") ||
        atIndex(pos, "LEG", "LER", "LEX"))
        return false;
    if (atIndex(pos, "LEMENT") &&
        !(atIndex(pos - 4, "BATTLE", "TANGLE", "PUZZLE", "RABBLE", "BABBLE") ||
          atIndex(pos - 3, "TABLE")))
        return false;
    if (pos + 2 == last && atIndex(pos - 2, "OCLES", "ACLES", "AKLES"))
        return false;
    if (atIndex(pos - 3, "LISLE", "AISLE") || beginsWith("ISLE", "ROBLES") ||
        atIndex(pos - 4, "PROBLEM", "RESPLEN") || atIndex(pos - 3, "REPLEN") ||
        atIndex(pos - 2, "SPLE"))
        return false;
    if (atIndex(pos - 1, "H", "W"))
        return false;
    add("AL");
    alInserted = true;
    current = letterAt(pos + 2) == u'L' ? pos + 3 : pos + 1;
    return true;
}

// "emblem", "rifler": an L before E with no vowel heard before it; the E and the vowels after
// it go with the L
bool Metaphone3::encodeLE(int pos)
{
    if (!encodeVowels || isVowelAt(pos - 1) || letterAt(pos + 1) != u'E' || pos < 2 ||
        pos + 1 == last)
        return false;
    if (atIndex(pos + 1, "ES", "ED") && pos + 2 == last)
        return false;
    if (atIndex(pos - 1, "RLEST"))
        return false;
    add("LA");
    current = skipVowels(current);
    return true;
}
