// GH: hard, soft, silent, or said as H, F, T or FT.
#include "Metaphone3.h"

// Encodes a G followed by an H by offering it to eight handlers in turn. The first that recognises
// the word writes its code, moves `current` past the letters it used and returns true, which ends
// the search; a handler that returns false has changed neither the keys nor `current`. The order
// carries meaning: the silent test comes before the F test, so "though" is skipped, while "tough"
// fails the silent test and gets F. A GH that no handler takes is a plain hard G.
bool Metaphone3::encodeGH()
{
    if (letterAt(current + 1) != u'H')
        return false;
    if (encodeGHAfterConsonant() || encodeInitialGH() || encodeALGH() || encodeGHAsH() ||
        encodeUGHT() || encodeGHInCompound() || skipSilentGH() || encodeGHAsF())
        return true;
    // "Baghdad", "Gallagher"
    addExactApprox("G", "K");
    current += 2;
    return true;
}

// "burgher", "afghan"
bool Metaphone3::encodeGHAfterConsonant()
{
    // A final HALGH is turned down here, though its G follows an L, so that encodeALGH can give it
    // a J.
    if (current < 1 || isVowelAt(current - 1) || (at(-3, "HALGH") && current + 1 == last))
        return false;
    addExactApprox("G", "K");
    current += 2;
    return true;
}

// "ghost"; "Ghiberti" with a soft G
bool Metaphone3::encodeInitialGH()
{
    if (current != 0)
        return false;
    if (length > 2 && letterAt(2) == u'I')
        add("J");
    else
        addExactApprox("G", "K");
    current += 2;
    return true;
}

// "Greenhalgh"
bool Metaphone3::encodeALGH()
{
    if (!at(-2, "ALGH") || current + 1 != last)
        return false;
    add("J");
    current += 2;
    return true;
}

// "Donoghue", "Callaghan"
bool Metaphone3::encodeGHAsH()
{
    if (!((at(-4, "DONO", "DONA") && isVowelAt(current + 2)) || at(-5, "CALLAGHAN")))
        return false;
    add("H");
    current += 2;
    return true;
}

// "laughter" and "draught" with FT; "bought", "daughter", "slaughter" with T
bool Metaphone3::encodeUGHT()
{
    if (!at(-1, "UGHT"))
        return false;
    if ((at(-3, "LAUGH") && !at(-4, "SLAUGHT") && !at(-3, "LAUGHTO")) || at(-4, "DRAUGH"))
        add("FT");
    else
        add("T");
    // Three letters are passed because the T is already in the code.
    current += 3;
    return true;
}

// "doghouse", "bighead", "foghorn": the H begins the second part
bool Metaphone3::encodeGHInCompound()
{
    if (!at(1, "HOUS", "HEAD", "HOLE", "HORN", "HARN"))
        return false;
    addExactApprox("G", "K");
    current += 2;
    return true;
}

// "night", "though", "higher", "Pugh", "Brougham", "Leigh"
bool Metaphone3::skipSilentGH()
{
    const bool silentBefore =
        at(-2, "B", "H", "D", "G", "L") ||
        (at(-3, "B", "H", "D", "K", "W", "N", "P", "V") && !beginsWith("ENOUGH")) ||
        at(-4, "B", "H") || at(-4, "PL", "SL") || letterAt(current - 1) == u'I' ||
        beginsWith("PUGH") || (at(-1, "AGH") && current + 1 == last) ||
        at(-4, "GERAGH", "DRAUGH") ||
        (at(-3, "GAUGH", "GEOGH", "MAUGH") && !beginsWith("MCGAUGHEY")) ||
        (at(-2, "OUGH") && current >= 4 && !at(-4, "CCOUGH", "ENOUGH", "TROUGH", "CLOUGH"));
    const bool silentAfter =
        at(-3, "VAUGH", "FEIGH", "LEIGH") || at(-2, "HIGH", "TIGH") || current + 1 == last ||
        (at(2, "IE", "EY", "ES", "ER", "ED", "TY") && current + 3 == last &&
         !at(-5, "GALLAGHER")) ||
        (at(2, "Y") && current + 2 == last) || (at(2, "ING", "OUT") && current + 4 == last) ||
        (at(2, "ERTY") && current + 5 == last) || !isVowelAt(current + 2) ||
        at(-3, "GAUGH", "GEOGH", "MAUGH") || at(-4, "BROUGHAM");
    // "Balogh" passes both halves, by its B four letters back and its final GH, and is kept out
    // here so that encodeGHInNames can code it.
    const bool exception = beginsWith("BALOGH", "SABAGH") || at(-2, "BAGHDAD") || at(-3, "WHIGH") ||
                           at(-5, "SABBAGH", "AKHLAGH");
    if (!silentBefore || !silentAfter || exception)
        return false;
    current += 2;
    return true;
}

// "tough", "laugh", "enough"; not "Breughel"
bool Metaphone3::encodeGHAsF()
{
    // Names go first because "lough" also has the L, O and U that the next test accepts, and would
    // get F instead of K.
    if (encodeGHInNames())
        return true;
    if (letterAt(current - 1) != u'U' || !isVowelAt(current - 2) ||
        !at(-3, "C", "G", "L", "R", "T", "N", "S") || at(-4, "BREUGHEL", "FLAUGHER"))
        return false;
    add("F");
    current += 2;
    return true;
}

// "hiccough", "lough", "Balogh", "Coughlan", "Gough"
bool Metaphone3::encodeGHInNames()
{
    if (at(-6, "HICCOUGH"))
        add("P");
    else if (beginsWith("LOUGH"))
        add("K");
    else if (beginsWith("BALOGH"))
        addExactApproxWithAlternate("G", "", "K", "");
    else if (at(-3, "LAUGHLIN", "COUGHLAN", "LOUGHLIN"))
        addWithAlternate("K", "F");
    else if (at(-3, "GOUGH") || at(-7, "COLCLOUGH"))
        addWithAlternate("", "F");
    else
        return false;
    current += 2;
    return true;
}
