#include "Metaphone3.h"

namespace {

// The three letters after PH when P and H end and begin two parts of a compound ("shepherd").
constexpr char phSplitEndings[][4] = {"EAD", "OLE", "ELD", "ILL", "OLD", "EAP",
                                      "ERD", "ARD", "ANG", "ORN", "EAV", "ART"};

} // namespace

void Metaphone3::encodeP()
{
    if (skipInitialSilentP() || encodeSilentPBeforeT() || encodePH() || encodePPH() ||
        skipSilentPSInCorps() || skipSilentFinalPInCoup() || encodePNEUM() || encodePSYCH() ||
        encodePSALM())
        return;
    advanceOverP();
    add("P");
}

// "pneumatic", "pfennig", "psalm", "pterodactyl"
bool Metaphone3::skipInitialSilentP()
{
    if (current != 0 || !beginsWith("PN", "PF", "PS", "PT"))
        return false;
    current += 1;
    return true;
}

// "receipt", "asymptote"
bool Metaphone3::encodeSilentPBeforeT()
{
    if (letterAt(current + 1) != u'T' || (!at(-5, "RECEIPT") && !at(-4, "ASYMPTOT")))
        return false;
    add("T");
    current += 2;
    return true;
}

// "phone", "phthalein"; split in "shepherd", "uphill", "haphazard"
bool Metaphone3::encodePH()
{
    if (letterAt(current + 1) != u'H')
        return false;
    if (at(0, "PHTHALEIN") || (current == 0 && beginsWith("PHTH")) || at(-3, "APOPHTHEGM")) {
        add("0");
        current += 4;
        return true;
    }
    if (current == 0) {
        add("F");
        current += 2;
        return true;
    }
    const bool split = inList(2, phSplitEndings) || at(2, "OUSE") ||
                       (at(2, "AM") && !at(-1, "LPHAM")) || at(2, "AMMER", "AZARD", "UGGER") ||
                       at(2, "OLSTER");
    if (!split || at(-3, "LYMPH", "NYMPH")) {
        add("F");
        current += 2;
        return true;
    }
    add("P");
    current += encodeVowels ? 2 : 3;
    return true;
}

// "sapphire"
bool Metaphone3::encodePPH()
{
    if (letterAt(current + 1) != u'P' || letterAt(current + 2) != u'H')
        return false;
    add("F");
    current += 3;
    return true;
}

// "corps", but not "corpse"
bool Metaphone3::skipSilentPSInCorps()
{
    if (!at(-3, "CORPS") || at(-3, "CORPSE"))
        return false;
    current += 2;
    return true;
}

// "coup", but not "recoup"
bool Metaphone3::skipSilentFinalPInCoup()
{
    if (current != last || !at(-3, "COUP") || at(-5, "RECOUP"))
        return false;
    current += 1;
    return true;
}

// "pneumonia" inside a word
bool Metaphone3::encodePNEUM()
{
    if (!at(1, "NEUM"))
        return false;
    add("N");
    current += 2;
    return true;
}

// "parapsychology"
bool Metaphone3::encodePSYCH()
{
    if (!at(1, "SYCH"))
        return false;
    add(encodeVowels ? "SAK" : "SK");
    current += 5;
    return true;
}

// "psalm" inside a word
bool Metaphone3::encodePSALM()
{
    if (!at(1, "SALM"))
        return false;
    add(encodeVowels ? "SAM" : "SM");
    current += 5;
    return true;
}

// A doubled P, or a P before B ("campbell"), is one sound.
void Metaphone3::advanceOverP()
{
    const char16_t next = letterAt(current + 1);
    current += next == u'P' || next == u'B' ? 2 : 1;
}
