/*
 * Codes a T as T, as X or J before certain vowels, or as nothing in words where it is silent.
 * encodeT tries its rules in order and stops at the first that returns true, which by then has
 * moved `current` and added any keys. Many X results carry T as the alternate key, so that both
 * readings can match. Where a rule's step depends on encodeVowels, the longer one also passes a
 * vowel that would otherwise be read next.
 */
#include "Metaphone3.h"

namespace {

// Words whose final T is silent.
constexpr char silentFinalTWords[][8] = {"GOURMET", "BOUQUET", "CROCHET", "CROQUET",
                                         "PARFAIT", "PINCHOT", "CABARET", "PARQUET",
                                         "RAPPORT", "TOUCHET", "COURBET", "DIDEROT"};

} // namespace

void Metaphone3::encodeT()
{
    if (encodeInitialTCluster() || encodeTCH() || skipSilentFinalT() || encodeTU() || encodeTUE() ||
        encodeTURE() || encodeTION() || encodeTIENT() || encodeTSCH() || encodeTZSCH() ||
        encodeTHAsT() || encodeTTH() || encodeTH())
        return;
    add("T");
    const char16_t next = letterAt(current + 1);
    // A D after the T is passed like a second T and gets no key of its own.
    current += next == u'T' || next == u'D' ? 2 : 1;
}

// "tsar", "tsai", "tjaden", "thai"
bool Metaphone3::encodeInitialTCluster()
{
    if (current != 0)
        return false;
    // The T is silent here and the S or Z is read next. "tsar" also fits the TS test below, so
    // this must come first.
    if (at(1, "SAR", "ZAR")) {
        current += 1;
        return true;
    }
    // The length tests limit X to these whole words: "tsu" gets X, while "tsunami" falls through
    // to TS with S as the alternate.
    if ((length == 3 && at(1, "SO", "SA", "SU")) || (length == 4 && at(1, "SAO", "SAI")) ||
        (length == 5 && at(1, "SING", "SANG")))
        add("X");
    else if (letterAt(1) == u'S' && isVowelAt(2))
        addWithAlternate("TS", "S");
    else if (letterAt(1) == u'J')
        add("X");
    else if ((length == 3 && at(1, "HU")) || at(1, "HAI", "HUY", "HAO") ||
             at(1, "HYME", "HYMY", "HANH") || at(1, "HERES"))
        add("T");
    else
        return false;
    current += encodeVowels ? 2 : 3;
    return true;
}

// "watch"
bool Metaphone3::encodeTCH()
{
    if (!at(1, "CH"))
        return false;
    add("X");
    current += 3;
    return true;
}

// "ballet", "gourmet", "mortgage"; "debutant" keeps its T
bool Metaphone3::skipSilentFinalT()
{
    // Each word below has a vowel or an R before its silent T.
    const char16_t before = letterAt(current - 1);
    // This screens out other letters before the word lists are searched. A word added below with
    // some other letter before its T would never be reached.
    if (before != u'A' && before != u'E' && before != u'I' && before != u'O' && before != u'U' &&
        before != u'R')
        return false;
    // Silent only at the very end, so "monet" loses its T but "monetary" does not.
    if (current == last && at(-4, "MONET", "GENET", "CHAUT")) {
        current += 1;
        return true;
    }
    if (at(-2, "POTPOURRI") || at(-3, "BOATSWAIN") || at(-3, "MORTGAGE")) {
        current += 1;
        return true;
    }
    const bool endsSilentWord =
        at(-4, "BERET", "BIDET", "FILET", "DEBUT", "DEPOT", "PINOT", "TAROT") ||
        at(-5, "BALLET", "BUFFET", "CACHET", "CHALET", "ESPRIT", "RAGOUT", "GOULET", "CHABOT",
           "BENOIT") ||
        inList(-6, silentFinalTWords) ||
        at(-7, "ENTREPOT", "CABERNET", "DUBONNET", "MASSENET", "MUSCADET", "RICOCHET",
           "ESCARGOT") ||
        at(-8, "SOBRIQUET", "CABRIOLET", "CASSOULET", "OUBRIQUET", "CAMEMBERT");
    // The lists don't require the T to be last, so "ballets" loses its T as well. The letters
    // after the T bring it back in longer words: "debutant" matches DEBUT, but the AN that follows
    // makes the rule decline.
    if (!endsSilentWord || at(1, "AN", "RY", "IC", "OM", "IN"))
        return false;
    current += 1;
    return true;
}

// "fortune", "spatula", "habitual", "actual"
bool Metaphone3::encodeTU()
{
    if (letterAt(current + 1) != u'U')
        return false;
    // TUL needs a vowel on both sides: "spatula" has A at 2 and again at 6 around its T at 3. TUA
    // and TUO need two letters before them, as in "actual".
    if (!at(-3, "FORTUN") && !(at(0, "TUL") && isVowelAt(current - 1) && isVowelAt(current + 3)) &&
        !at(-2, "BITUA", "BITUE") && !(current >= 2 && at(0, "TUA", "TUO")))
        return false;
    addWithAlternate("X", "T");
    // The step is 1 even without encodeVowels, so the U is still to be read.
    current += 1;
    return true;
}

// "constituent", "righteous", "statute", "amateur", "patience"
bool Metaphone3::encodeTUE()
{
    const char16_t next = letterAt(current + 1);
    if (next != u'U' && next != u'E' && next != u'I')
        return false;
    // TUE and TIENCE count only at the end of the word, as in "virtue" and "patience". In
    // "statute" it is the second T that matches, not the last.
    if (!at(1, "UENT") && !at(-4, "RIGHTEOUS") && !at(-3, "STATUTE") && !at(-3, "AMATEUR") &&
        !at(-1, "NTULE", "NTULA", "STULE", "STULA", "STEUR") &&
        !(current + 2 == last && at(0, "TUE")) && !at(0, "TUENC") && !at(-3, "STATUTOR") &&
        !(current + 5 == last && at(0, "TIENCE")))
        return false;
    addWithAlternate("X", "T");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "nature", "century"; "datura", "asturias" keep the T
bool Metaphone3::encodeTURE()
{
    if (current == 0 || !at(1, "URE", "URA", "URI", "URY", "URO", "IUS"))
        return false;
    // A final URA or URO keeps the T, as in "datura" (T at 2, last at 5), except in "ventura".
    // URIA keeps it anywhere.
    if ((at(1, "URA", "URO") && current + 3 == last && !at(-3, "VENTURA")) || at(1, "URIA"))
        add("T");
    else
        addWithAlternate("X", "T");
    current += encodeVowels ? 1 : 2;
    return true;
}

// "nation", "partial", "equation", "christian"
bool Metaphone3::encodeTION()
{
    if (letterAt(current + 1) != u'I')
        return false;
    // IAN, and TIA at the end of a word, are open to exceptions: the names listed keep their T and
    // are declined here.
    const bool applies = (at(1, "IO") && !at(-1, "ETIOL")) || at(1, "IAL") ||
                         at(-1, "RTIUM", "ATIUM") ||
                         (at(1, "IAN") && current > 0 &&
                          !(at(-4, "FAUSTIAN") || at(-5, "PROUSTIAN") || at(-2, "TATIANA") ||
                            at(-3, "KANTIAN", "GENTIAN") || at(-8, "ROOSEVELTIAN"))) ||
                         (current + 2 == last && at(0, "TIA") &&
                          !(at(-3, "HESTIA", "MASTIA") || at(-2, "OSTIA") || beginsWith("TIA") ||
                            at(-5, "IZVESTIA"))) ||
                         at(1, "IATE", "IATI", "IABL", "IATO", "IARY");
    if (!applies)
        return false;
    // The test on `current` confines this to the T of ANTI itself, so a later TION in the same
    // word still gets X. "equation" must be tested before TION, which it also contains.
    if ((current == 2 && beginsWith("ANTI")) || beginsWith("PATIO", "PITIA", "DUTIA"))
        add("T");
    else if (at(-4, "EQUATION"))
        add("J");
    else if (at(0, "TION"))
        add("X");
    else if (beginsWith("KATIA", "LATIA"))
        addWithAlternate("T", "X");
    else
        addWithAlternate("X", "T");
    // Without vowels, "nation" goes from its T at 2 straight to the N at 5.
    current += encodeVowels ? 1 : 3;
    return true;
}

// "patient"
bool Metaphone3::encodeTIENT()
{
    if (!at(1, "IENT"))
        return false;
    addWithAlternate("X", "T");
    current += encodeVowels ? 1 : 3;
    return true;
}

// "deutsch"; not "klatsch", "weltschmerz"
bool Metaphone3::encodeTSCH()
{
    // The excluded groups end in the current T, so "klatsch" is declined and its T is left to the
    // rest of encodeT.
    if (!at(0, "TSCH") || at(-3, "WELT", "KLAT", "FEST"))
        return false;
    add("X");
    current += 4;
    return true;
}

// "nietzsche"
bool Metaphone3::encodeTZSCH()
{
    if (!at(0, "TZSCH"))
        return false;
    add("X");
    // One X stands for all five letters; "nietzsche" goes on at its last E.
    current += 5;
    return true;
}
