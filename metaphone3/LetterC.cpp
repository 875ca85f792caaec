/*
 * Codes a C as K, S, X, J or nothing, by the letters around it and by lists of words. encodeC runs
 * its rules in a fixed order and stops at the first that returns true; that rule has then moved
 * current, and a rule that returns false has left key and current alone. Narrow rules stand before
 * broader ones that would also match. encodeSoftC works differently inside: its helpers choose the
 * sound, and it makes the one move for all of them.
 */
#include "Metaphone3.h"

void Metaphone3::encodeC()
{
    if (skipInitialSilentC() || encodeCAsSBeforeA() || encodeCAsSBeforeO() || encodeCH() ||
        encodeCCIA() || encodeCC() || encodeCKCGCQ() || encodeSoftC() || skipSilentCBeforeTS() ||
        encodeCZ() || encodeHungarianCS())
        return;
    // The letter before has already given the K for this group.
    if (!at(-1, "C", "K", "G", "Q"))
        add("K");
    // "McCoy", "back", "Aqua": a doubled C, K or Q adds one K.
    if (at(1, "C", "K", "Q") && !at(1, "CE", "CI")) {
        // "McCoy" arrives here at the C at 1, since encodeCC declines it: one K, then on to the O
        // at 3. With CE or CI next, the step is one, so the second C still meets the soft rules.
        current += 2;
        if (at(0, "C", "K", "Q") && !at(1, "CE", "CI"))
            ++current;
    } else {
        ++current;
    }
}

// "ctenoid", "cnidarian"
bool Metaphone3::skipInitialSilentC()
{
    if (current != 0 || !beginsWith("CT", "CN"))
        return false;
    ++current;
    return true;
}

// "Caesar", "facade", "Provencal"
bool Metaphone3::encodeCAsSBeforeA()
{
    // CAES and its like need current at 0, but the longer entries need no position test, because
    // each holds a single C. A new entry with two would turn both into S.
    if (!(current == 0 && beginsWith("CAES", "CAEC", "CAEM")) &&
        !beginsWith("FRANCAIS", "FRANCAIX", "LINGUICA") && !beginsWith("FACADE") &&
        !beginsWith("GONCALVES", "PROVENCAL"))
        return false;
    add("S");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "coelacanth", "Francois", "garcon"
bool Metaphone3::encodeCAsSBeforeO()
{
    if (!(at(0, "COEL") && (isVowelAt(current + 4) || current + 3 == last)) &&
        !at(0, "COENA", "COENO") && !beginsWith("FRANCOIS", "MELANCON") && !beginsWith("GARCON"))
        return false;
    add("S");
    current += encodeVowels ? 1 : 3;
    return true;
}

// "focaccia"
bool Metaphone3::encodeCCIA()
{
    if (!at(1, "CIA"))
        return false;
    addWithAlternate("X", "S");
    current += 2;
    return true;
}

// "flaccid", "cappuccino", "accept", "soccer"; not the CC of "McCoy"
bool Metaphone3::encodeCC()
{
    if (!at(0, "CC") || (current == 1 && letterAt(0) == u'M'))
        return false;
    const int pastVowel = encodeVowels ? 2 : 3;
    if (at(-3, "FLACCID")) {
        add("S");
        current += pastVowel;
    } else if ((current + 2 == last && at(2, "I")) || at(2, "IO") ||
               (current + 4 == last && at(2, "INO", "INI"))) {
        add("X");
        current += pastVowel;
    } else if (at(2, "I", "E", "Y") && !at(-2, "SOCCER")) {
        add("KS");
        current += pastVowel;
    } else {
        add("K");
        current += 2;
    }
    return true;
}

// "back", "Woznicki", "backgammon"
bool Metaphone3::encodeCKCGCQ()
{
    if (!at(0, "CK", "CG", "CQ"))
        return false;
    // "Woznicki" has 8 letters and ends in CKI, so it gets SK as alternate; "lucky", with 5, is
    // too short and gets a plain K.
    if (at(0, "CKI", "CKY") && current + 2 == last && length >= 7)
        addWithAlternate("K", "SK");
    else
        add("K");
    current += 2;
    // Takes the G of "backgammon" into the same K.
    if (at(0, "K", "G", "Q"))
        ++current;
    return true;
}

// "city", "cent", "cycle"
bool Metaphone3::encodeSoftC()
{
    if (!at(0, "CI", "CE", "CY"))
        return false;
    // A helper that returns true has settled the sound, which for "Worcester" is none at all, so S
    // is added when all four decline. None of them moves current.
    if (!isSilentCInCester() && !encodeItalianCE() && !encodeCI() && !encodeCEousCIous())
        add("S");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "Worcester", "Leicestershire"
bool Metaphone3::isSilentCInCester() const
{
    return (at(1, "ESTER") && current + 5 == last) || at(1, "ESTERSHIRE");
}

// "ocean", "dolce", "cello", "Ceorl"
bool Metaphone3::encodeItalianCE()
{
    // ELLO has to end the word: "cello" gets X, but "cellophane" falls through to S.
    if (!(at(1, "EAN") && isVowelAt(current - 1)) &&
        !(at(-1, "ACEA") && current + 2 == last && !beginsWith("PANACEA")) &&
        !at(1, "ELLI", "ERTO", "EORL") && !(at(-3, "CROCE") && current + 1 == last) &&
        !at(-3, "DOLCE") && !(at(1, "ELLO") && current + 4 == last))
        return false;
    addWithAlternate("X", "S");
    return true;
}

// "special", "ancient", "coercion", "society"
bool Metaphone3::encodeCI()
{
    if ((at(1, "INI") && current + 3 == last && !beginsWith("MANCINI")) ||
        (at(-1, "ICI") && current + 1 == last) || at(-1, "RCIAL", "NCIAL", "RCIAN", "UCIUS") ||
        at(-3, "MARCIA") || at(-2, "ANCIENT")) {
        addWithAlternate("X", "S");
        return true;
    }
    // The R before this C fails the vowel test below, so without this case "coercion" would end up
    // with S.
    if (at(-4, "COERCION")) {
        add("J");
        return true;
    }
    if (!(at(0, "CIO", "CIE", "CIA") && isVowelAt(current - 1)) && !at(1, "IAO"))
        return false;
    const bool soft =
        at(0, "CIAN", "CIAL", "CIAO", "CIES", "CIOL", "CION") || at(-3, "GLACIER") ||
        at(0, "CIENT", "CIENC", "CIOUS", "CIATE", "CIATI", "CIATO", "CIABL", "CIARY") ||
        (current + 2 == last && at(0, "CIA", "CIO")) ||
        (current + 3 == last && at(0, "CIAS", "CIOS"));
    // "society" has a vowel before CIE but none of the soft endings, so S leads and X is the
    // alternate.
    if (!soft) {
        addWithAlternate("S", "X");
        return true;
    }
    // These words pass the soft test but lead with S: "association" matches CIATI, yet gets S with
    // X as alternate.
    const bool exception = at(-4, "ASSOCIATION") || beginsWith("OCIE") || at(-2, "LUCIO") ||
                           at(-2, "MACIAS") || at(-3, "GRACIE", "GRACIA") || at(-2, "LUCIANO") ||
                           at(-3, "MARCIANO") || at(-4, "PALACIO") || at(-4, "FELICIANO") ||
                           at(-5, "MAURICIO") || at(-7, "ENCARNACION") || at(-4, "POLICIES") ||
                           at(-2, "HACIENDA") || at(-6, "ANDALUCIA") || at(-2, "SOCIO", "SOCIE");
    if (exception)
        addWithAlternate("S", "X");
    else
        addWithAlternate("X", "S");
    return true;
}

// "herbaceous", "delicious"
bool Metaphone3::encodeCEousCIous()
{
    // encodeCI has already taken CIOUS after a vowel, as in "delicious"; EOUS, and IOUS after a
    // consonant, are left for here.
    if (!at(1, "EOUS", "IOUS"))
        return false;
    addWithAlternate("X", "S");
    return true;
}

// "Connecticut", "indict", "Tucson"
bool Metaphone3::skipSilentCBeforeTS()
{
    // The test for T or S singles out the C at 5 in "Connecticut"; the ones at 0 and 8 still add
    // their K.
    if (!at(1, "T", "S") || !(beginsWith("CONNECTICUT") || beginsWith("INDICT", "TUCSON")))
        return false;
    ++current;
    return true;
}

// "czar", "Czech"; not "eczema"
bool Metaphone3::encodeCZ()
{
    if (!at(1, "Z") || at(-1, "ECZEMA"))
        return false;
    add(at(0, "CZAR") ? "S" : "X");
    current += 2;
    return true;
}

// "Kovacs", "Lukacs"; not "Isaacs"
bool Metaphone3::encodeHungarianCS()
{
    // Goes first because "Kovacs" also ends in ACS and would get X alone.
    if (beginsWith("KOVACS")) {
        addWithAlternate("KS", "X");
    } else if (at(-1, "ACS") && current + 1 == last && !at(-4, "ISAACS")) {
        add("X");
    } else {
        return false;
    }
    current += 2;
    return true;
}
