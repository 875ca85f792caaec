#include "Metaphone3.h"

void Metaphone3::encodeX()
{
    if (encodeInitialX() || encodeGreekX() || encodeXLuxurTeixeira() || encodeXAsH() ||
        encodeXUAL())
        return;
    encodeXAsKS();
    // A following X, Z or S adds nothing, nor does the C of "excite" or "exceed".
    const char16_t next = letterAt(current + 1);
    if (next == u'X' || next == u'Z' || next == u'S' || at(1, "CI", "CE"))
        current += 2;
    else
        current += 1;
}

// "xavier" says S; "xiaoping", "xu" say X
bool Metaphone3::encodeInitialX()
{
    if (beginsWith("XIA", "XIO", "XIE") || beginsWith("XU"))
        add("X");
    else if (current == 0)
        add("S");
    else
        return false;
    current += 1;
    return true;
}

// XYLO, XYLE, XENO and XANTH inside a word
bool Metaphone3::encodeGreekX()
{
    if (!at(1, "YLO", "YLE", "ENO") && !at(1, "ANTH"))
        return false;
    add("S");
    current += 1;
    return true;
}

// "luxury", "teixeira"
bool Metaphone3::encodeXLuxurTeixeira()
{
    if (at(-2, "LUXUR"))
        addExactApprox("GJ", "KJ");
    else if (beginsWith("TEXEIRA", "TEIXEIRA"))
        add("X");
    else
        return false;
    current += 1;
    return true;
}

// "oaxaca", "quixote"
bool Metaphone3::encodeXAsH()
{
    if (!at(-2, "OAXACA") && !at(-3, "QUIXOTE"))
        return false;
    add("H");
    current += 1;
    return true;
}

// "sexual", "connexion", "anxious"
bool Metaphone3::encodeXUAL()
{
    if (!at(1, "UAL", "ION", "IOU"))
        return false;
    addWithAlternate("KX", "KS");
    current += encodeVowels ? 1 : 3;
    return true;
}

// The ordinary KS, silent at the end of "bordeaux", "roux", "faux". Leaves `current` to
// encodeX and always returns false.
bool Metaphone3::encodeXAsKS()
{
    if (!(current == last && (at(-3, "IAU", "EAU", "IEU") || at(-2, "AI", "AU", "OU", "OI", "EU"))))
        add("KS");
    return false;
}
