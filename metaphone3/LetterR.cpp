/*
 * Codes an R, or passes over it where it is silent. encodeR offers the letter first to the RZ
 * rule, which adds its own keys and moves `current` itself. Otherwise the silent test and the
 * final RE rule settle what is added, and encodeR does the move. A rule that returns false has
 * added nothing and left `current` alone.
 */
#include "Metaphone3.h"

namespace {

// The four letters before a final IER whose R is silent ("cartier", "olivier").
constexpr char silentRIerStems[][5] = {"CART", "DOSS", "FOUR", "OLIV", "BUST", "DAUM", "ATEL",
                                       "SONN", "CORM", "MERC", "PELT", "POIR", "BERN", "FORT",
                                       "GREN", "SAUC", "GAGN", "GAUT", "GRAN", "FORC", "MESS",
                                       "LUSS", "MEUN", "POTH", "HOLL", "CHEN"};

} // namespace

void Metaphone3::encodeR()
{
    if (encodeSlavicRZ())
        return;
    // A true from encodeFrenchFinalRE means it has already added AR, so a plain R here would code
    // the letter twice.
    if (!isSilentR() && !encodeFrenchFinalRE())
        add("R");
    // In "poitiers" the S is silent along with the R, so both are passed.
    if (letterAt(current + 1) == u'R' || at(-6, "POITIERS"))
        current += 2;
    else
        current += 1;
}

// "przybylski", "brzezinski"; not "garza", "marzano"
bool Metaphone3::encodeSlavicRZ()
{
    // Every case below has its Z right after the R.
    if (letterAt(current + 1) != u'Z')
        return false;
    if (at(-2, "GARZ", "KURZ", "MARZ", "MERZ", "HERZ", "PERZ", "WARZ") || at(0, "RZANO", "RZOLA") ||
        at(-1, "ARZA", "ARZN"))
        return false;
    // Has to come before the TRZ case, which also matches this name and would give RS.
    if (at(-4, "YASTRZEMSKI")) {
        addWithAlternate("R", "X");
        current += 2;
        return true;
    }
    // Has to come before the BRZ case. The step of 4 passes R, Z, E and the second Z, going on at
    // the I.
    if (at(-1, "BRZEZINSKI")) {
        addWithAlternate("RS", "RJ");
        current += 4;
        return true;
    }
    if (at(-1, "TRZ", "PRZ", "KRZ") || (at(0, "RZ") && (current == 0 || isVowelAt(current - 1)))) {
        addWithAlternate("RS", "X");
        current += 2;
        return true;
    }
    if (at(-1, "BRZ", "DRZ", "GRZ")) {
        addWithAlternate("RS", "J");
        current += 2;
        return true;
    }
    return false;
}

// "cartier", "monsieur", "worcester", "poitiers"
bool Metaphone3::isSilentR() const
{
    if (current == last && at(-2, "IER") &&
        (at(-5, "MET", "VIV", "LUC") || inList(-6, silentRIerStems) ||
         at(-7, "CROUP", "TORCH", "CLOUT", "FOURN", "GAUTH", "TROTT", "DEROS", "CHART") ||
         at(-8, "CHEVAL", "LAVOIS", "PELLET", "SOMMEL", "TREPAN", "LETELL", "COLOMB") ||
         at(-9, "CHARCUT") || at(-10, "CHARPENT")))
        return true;
    return at(-2, "SURBURB", "WORSTED") || at(-2, "WORCESTER") || at(-7, "MONSIEUR") ||
           at(-6, "POITIERS");
}

// "centre", "metres": the vowel is said before the R. Leaves `current` to encodeR.
bool Metaphone3::encodeFrenchFinalRE()
{
    // With encodeVowels off, encodeR adds a plain R instead.
    if (!encodeVowels || letterAt(current + 1) != u'E' || length < 4)
        return false;
    if (beginsWith("OUTRE", "LIBRE", "ANDRE") || is("FRED", "TRES"))
        return false;
    if (at(-2, "LDRED", "LFRED", "NDRED", "NFRED", "NDRES", "IFRED") || isVowelAt(current - 1))
        return false;
    const char16_t end = letterAt(last);
    // The E must end the word or have only a D or S after it: "centre" has R at 4 and last at 5,
    // "metres" R at 3 and last at 5.
    if (current + 1 != last && (current + 2 != last || (end != u'D' && end != u'S')))
        return false;
    add("AR");
    return true;
}
