/*
 * Codes an S whose sound depends on the vowels after it, along with SZ, SC and an initial SM, SN
 * or SL. Each rule either declines, leaving the keys and `current` untouched, or takes the letter
 * and moves on itself. In the vowel rules the size of that move depends on encodeVowels: when it
 * is set, the vowels are left to be read next, and when it is not, one or more of them are passed
 * with the S.
 */
#include "Metaphone3.h"

// "measure", "treasury"; "censure", "sure" say X
bool Metaphone3::encodeSURE()
{
    if (!at(1, "URE", "URA", "URY"))
        return false;
    const char16_t before = letterAt(current - 1);
    // "measure" has an A before the S and gets J; "censure" has an N, and "sure" has nothing
    // before it, so both get X.
    if (current > 0 && before != u'N' && before != u'K' && !at(-2, "NO"))
        add("J");
    else
        add("X");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "persuade", "casual"
bool Metaphone3::encodeSUA()
{
    if (current == 0 || !at(1, "UO", "UA"))
        return false;
    // Checked before the general cases, so "persuade" gets a plain S in both keys. "casual" has a
    // vowel before its S and gets J; "sensual" has an N and gets X, each with S as the alternate.
    if (at(-1, "RSUA"))
        add("S");
    else if (isVowelAt(current - 1))
        addWithAlternate("J", "S");
    else
        addWithAlternate("X", "S");
    current += encodeVowels ? 1 : 3;
    return true;
}

// "mission", "percussion"
bool Metaphone3::encodeSSION()
{
    if (!at(1, "SION"))
        return false;
    if (at(-2, "CI"))
        add("J");
    else if (isVowelAt(current - 1))
        add("X");
    current += encodeVowels ? 2 : 4;
    return true;
}

// "russia", "pressure", "issue", "hessian"
bool Metaphone3::encodeSSIA()
{
    if (letterAt(current + 1) != u'S')
        return false;
    if (!at(-1, "USSIA", "ESSUR", "ISSUR", "ISSUE") &&
        !at(-1, "ESSIAN", "ASSURE", "ASSURA", "ISSUAB", "ISSUAN", "ASSIUS"))
        return false;
    add("X");
    current += encodeVowels ? 2 : 3;
    return true;
}

// "fuchsia", "controversial", "asia", "indonesian", "ambrosial"
bool Metaphone3::encodeSIA()
{
    if (letterAt(current + 1) != u'I')
        return false;
    // "fuchsia" would also pass the final SIA test below, where the H before its S would give it S
    // instead of X.
    if (at(-2, "CHSIA") || at(-1, "RSIAL")) {
        add("X");
        current += encodeVowels ? 1 : 3;
        return true;
    }
    // These have to come before the general test, which would give names such as "alesia" a J with
    // no alternate.
    if ((current == 3 && beginsWith("ALESIA", "ALYSIA", "ALISIA", "STASIA")) ||
        at(-5, "DIONYSIAN") || at(-5, "THERESIA")) {
        addWithAlternate("X", "S");
        current += encodeVowels ? 1 : 3;
        return true;
    }
    // SIA and SIAN count only at the end of the word: "asia" has its S at 1 and last at 3.
    if (!(at(0, "SIA") && current + 2 == last) && !(at(0, "SIAN") && current + 3 == last) &&
        !at(-5, "AMBROSIAL"))
        return false;
    if (isVowelAt(current - 1) || letterAt(current - 1) == u'R') {
        // Names whose S before a final IA or IAN keeps its own sound.
        if (beginsWith("JAMES", "NICOS", "PEGAS", "PEPYS", "HOBBES", "HOLMES", "JAQUES", "KEYNES",
                       "MALTHUS", "HOMOOUS", "MAGLEMOS", "HOMOIOUS", "LEVALLOIS", "TARDENOIS") ||
            at(-4, "ALGES"))
            add("S");
        else
            add("J");
    } else {
        // Reached only when the letter before the S is neither a vowel nor an R.
        add("S");
    }
    current += encodeVowels ? 1 : 2;
    return true;
}

// "siobhan", "vision", "version", "mansion"
bool Metaphone3::encodeSION()
{
    if (current == 0 && beginsWith("SIOBHAN")) {
        add("X");
    } else if (at(1, "ION")) {
        // "vision" has a vowel before the S and "version" has ER, so both get J; the N of
        // "mansion" gives X.
        if (isVowelAt(current - 1) || at(-2, "ER", "UR"))
            add("J");
        else
            add("X");
    } else {
        return false;
    }
    current += encodeVowels ? 1 : 3;
    return true;
}

// "szabo", "smith", "snider", "slade": an X in the alternate key
bool Metaphone3::encodeSZ()
{
    const char16_t second = letterAt(1);
    // `second` is the word's second letter, not the one after `current`, so it means something
    // only when `current` is 0.
    const bool initial = current == 0 && (second == u'M' || second == u'N' || second == u'L');
    const bool beforeZ = letterAt(current + 1) == u'Z';
    if (!initial && !beforeZ)
        return false;
    addWithAlternate("S", "X");
    // A Z is passed with the S, but the M, N or L of an initial cluster is left to its own rules.
    current += beforeZ ? 2 : 1;
    return true;
}

// "scale", "science", "conscious", "sceptic", "viscount"
bool Metaphone3::encodeSC()
{
    if (!at(0, "SC"))
        return false;
    // The S of "viscount" is silent: no key is added, and the C is read next.
    if (at(-2, "VISCOUNT")) {
        current += 1;
        return true;
    }
    const char16_t next = letterAt(current + 2);
    if (next != u'I' && next != u'E' && next != u'Y')
        add("SK");
    else if (at(2, "IOUS", "IUT") || at(-4, "OMNISCIEN") ||
             at(-3, "CONSCIEN", "CRESCEND", "CONSCION") || at(-2, "FASCIS"))
        add("X");
    else if (at(0, "SCEPTIC", "SCEPSIS", "SCIVV", "SCIRO", "SCIPIO") || at(-2, "PISCITELLI"))
        add("SK");
    else
        add("S");
    // The C is passed in every case here, as its K, where it has one, is already in the key.
    current += 2;
    return true;
}

// "nausea", "casuistry", "hosier", "brasier"
bool Metaphone3::encodeSIER()
{
    const bool applies =
        (at(-3, "NAUSEA") && current + 2 == last) || at(-2, "CASUI") ||
        (at(-1, "OSIER", "ASIER") && !beginsWith("EASIER", "OSIER") && !at(-2, "ROSIER", "MOSIER"));
    if (!applies)
        return false;
    addWithAlternate("J", "X");
    // Without vowels, "hosier" goes from its S at 2 to the R at 5.
    current += encodeVowels ? 1 : 3;
    return true;
}

// "sean", "nauseous"
bool Metaphone3::encodeSEAN()
{
    if (!(current == 0 && is("SEAN")) && !at(-3, "NAUSEO"))
        return false;
    add("X");
    current += encodeVowels ? 1 : 3;
    return true;
}
