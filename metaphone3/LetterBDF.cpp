/*
 * Codes B, D and F together with the letters that merge with them into one sound. encodeB and
 * encodeD try their special rules first: a rule that returns true has already moved current past
 * the letters it used, while one that returns false has changed neither the key nor current, so
 * the next rule starts from the same place. A letter that no rule claims gets its plain code.
 */
#include "Metaphone3.h"

void Metaphone3::encodeB()
{
    if (encodeSilentBBeforeT())
        return;
    addExactApprox("B", "P");
    if (letterAt(current + 1) == u'B')
        current += 2;
    // "subpoena": the P after the B adds nothing, but a final BP or a BPH keeps its P.
    else if (letterAt(current + 1) == u'P' && current + 1 != last && letterAt(current + 2) != u'H')
        current += 2;
    else
        ++current;
}

// "debt", "subtle", "doubt"
bool Metaphone3::encodeSilentBBeforeT()
{
    if (!at(-2, "DEBT", "SUBTL", "SUBTIL") && !at(-3, "DOUBT"))
        return false;
    add("T");
    current += 2;
    return true;
}

void Metaphone3::encodeD()
{
    if (encodeDG() || encodeDJ() || encodeDTDD() || encodeDUAsJ() || encodeDUOUS() || skipSilentD())
        return;
    // Exact keys keep D apart from T, except in a final SSED: "missed" ends in T in both modes.
    if (encodeExact)
        add(current == last && at(-3, "SSED") ? "T" : "D");
    else
        add("T");
    ++current;
}

// "edge", but "headgear", "Edgar"
bool Metaphone3::encodeDG()
{
    if (!at(0, "DG"))
        return false;
    if (at(2, "A", "O") || at(1, "GUN", "GUT") ||
        at(1, "GEAR", "GLAS", "GRIP", "GREN", "GILL", "GRAF") ||
        at(1, "GUARD", "GUILT", "GRAVE", "GRASS") || at(1, "GROUSE"))
        addExactApprox("DG", "TK");
    else
        add("J");
    current += 2;
    return true;
}

// "Djakarta"
bool Metaphone3::encodeDJ()
{
    if (!at(0, "DJ"))
        return false;
    add("J");
    current += 2;
    return true;
}

// "width", "add", "Godt"
bool Metaphone3::encodeDTDD()
{
    if (!at(0, "DT", "DD"))
        return false;
    // DTH also begins with DT, so it goes first; a step of two would split the TH of "width" and
    // lose its 0.
    if (at(0, "DTH")) {
        addExactApprox("D0", "T0");
        current += 3;
        return true;
    }
    if (encodeExact)
        add(at(0, "DT") ? "T" : "D");
    else
        add("T");
    current += 2;
    return true;
}

// "soldier", "education", "cordial", "module"
bool Metaphone3::encodeDUAsJ()
{
    if (!(at(0, "DUL") && isVowelAt(current - 1) && isVowelAt(current + 3)) &&
        !(current + 3 == last && at(-1, "LDIER", "NDEUR", "EDURE", "RDURE")) &&
        !at(-3, "CORDIAL") && !at(-1, "NDULA", "NDULU", "EDUCA") && !at(-1, "ADUA", "IDUA", "IDUU"))
        return false;
    addExactApproxWithAlternate("J", "D", "J", "T");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "arduous", "deciduous"
bool Metaphone3::encodeDUOUS()
{
    if (!at(1, "UOUS"))
        return false;
    addExactApproxWithAlternate("J", "D", "J", "T");
    // "arduous" has its D at 2: a step of 4 lands on the S at 6, while with encodeVowels on the U
    // at 3 comes next.
    current += encodeVowels ? 1 : 4;
    return true;
}

// "Wednesday", "handkerchief", "Pernod", "Rimbaud"
bool Metaphone3::skipSilentD()
{
    // The offsets pick out one D: "WEDNESDAY" matches for the D at 2, not for the one at 6.
    if (!at(-2, "WEDNESDAY") && !at(-3, "HANDKER", "HANDSOM", "WINDSOR") &&
        !at(-5, "PERNOD", "ARTAUD", "RENAUD") && !at(-6, "RIMBAUD", "MICHAUD", "BICHAUD"))
        return false;
    ++current;
    return true;
}

void Metaphone3::encodeF()
{
    // "often": the T survives only in the alternate key.
    if (at(-1, "OFTEN")) {
        addWithAlternate("F", "FT");
        // Passes the T too, or the main key would get one after all.
        current += 2;
        return;
    }
    add("F");
    current += letterAt(current + 1) == u'F' ? 2 : 1;
}
