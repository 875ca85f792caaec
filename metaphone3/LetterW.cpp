#include "Metaphone3.h"

void Metaphone3::encodeW()
{
    if (skipInitialWR() || encodeFinalWICZ() || encodeWR() || encodeInitialWVowel() || encodeWH() ||
        encodeWAsV())
        return;
    // W is silent; with vowels encoded, a W before a final E stands for a vowel.
    if (encodeVowels && at(0, "WE") && current + 1 == last)
        add("A");
    current += 1;
}

// "write"
bool Metaphone3::skipInitialWR()
{
    if (current != 0 || !beginsWith("WR"))
        return false;
    current += 1;
    return true;
}

// "lefkowicz", "horowitz": TS in the primary key, FX in the alternate one
bool Metaphone3::encodeFinalWICZ()
{
    if (!at(0, "WICZ", "WITZ") || current + 3 != last)
        return false;
    if (!encodeVowels)
        addWithAlternate("TS", "FX");
    else if (primaryDraft.endsWithA())
        addWithAlternate("TS", "FAX");
    else
        addWithAlternate("ATS", "FAX");
    current += 4;
    return true;
}

// "enwrap"
bool Metaphone3::encodeWR()
{
    if (!at(0, "WR"))
        return false;
    add("R");
    current += 2;
    return true;
}

// "water", "weber" (alternate V or F)
bool Metaphone3::encodeInitialWVowel()
{
    if (current != 0 || !isVowelAt(1))
        return false;
    if (!isWNameWithV())
        add("A");
    else if (encodeVowels)
        addExactApproxWithAlternate("A", "VA", "A", "FA");
    else
        addExactApproxWithAlternate("A", "V", "A", "F");
    current = skipVowels(1);
    return true;
}

// "who", "whole", "what", "narwhal"
bool Metaphone3::encodeWH()
{
    if (!at(0, "WH"))
        return false;
    if (letterAt(current + 2) == u'O' && !at(2, "OOSH") && !at(2, "OOP", "OMP", "ORL", "ORT") &&
        !at(2, "OA", "OP")) {
        add("H");
        current += encodeVowels ? 2 : 3;
        return true;
    }
    if (at(2, "IDE", "ARD", "EAD", "AWK", "ERD", "AND") || at(2, "EART") || at(2, "AMMER")) {
        add("H");
        current += 2;
        return true;
    }
    if (current > 0) {
        current += 2;
        return true;
    }
    add("A");
    current = skipVowels(current + 2);
    return true;
}

// "jablonowski", "schwartz": V or F in the alternate key only
bool Metaphone3::encodeWAsV()
{
    if (!(current == last && isVowelAt(current - 1)) &&
        !at(-1, "EWSKI", "EWSKY", "OWSKI", "OWSKY") &&
        !(at(0, "WICKI", "WACKI") && current + 4 == last) &&
        !(at(0, "WIAK") && current + 3 == last) && !beginsWith("SCH"))
        return false;
    addExactApproxWithAlternate("", "V", "", "F");
    current += 1;
    return true;
}
