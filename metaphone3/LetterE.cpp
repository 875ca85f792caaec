/*
 * Decides whether an E is heard, adding "A" for one that is and nothing for one that is not.
 * encodeE settles a few words by list, then asks isSilentE and, failing that, isSilentEInCompound;
 * isPronouncedEException can overrule either of them. isSilentE in turn consults
 * isPronouncedFinalE before it takes a final E as silent. The tests are const and only read the
 * word, so the key, current and alInserted change in encodeE alone.
 */
#include "Metaphone3.h"

namespace {

// Whole words whose final E is pronounced.
constexpr char pronouncedFinalEWords5[][6] = {"LETHE", "CADRE", "TILDE", "SIGNE", "POSSE", "LATTE",
                                              "ANIME", "DOLCE", "CROCE", "ADOBE", "OUTRE", "JESSE",
                                              "JAIME", "JAFFE", "BENGE", "RUNGE", "CHILE", "DESME",
                                              "CONDE", "URIBE", "LIBRE", "ANDRE"};
// There is one table per word length, and the row width is that length plus the closing NUL. A
// word too long for its table does not compile.
constexpr char pronouncedFinalEWords6[][7] = {
    "HECATE", "PSYCHE", "DAPHNE", "PENSKE", "CLICHE", "RECIPE", "TAMALE", "SESAME",
    "SIMILE", "FINALE", "KARATE", "RENATE", "SHANTE", "OBERLE", "COYOTE", "KRESGE",
    "STONGE", "STANGE", "SWAYZE", "FUENTE", "SALOME", "URRIBE"};
constexpr char pronouncedFinalEWords7[][8] = {
    "ECHIDNE", "ARIADNE", "MEINEKE", "PORSCHE", "ANEMONE", "EPITOME", "SYNCOPE", "SOUFFLE",
    "ATTACHE", "MACHETE", "KARAOKE", "BUKKAKE", "VICENTE", "ELLERBE", "VERSACE"};

// First elements of compounds whose final E is silent ("fireman", "housework").
constexpr char compoundPrefixes4[][5] = {"BARE", "FIRE", "FORE", "GATE", "HAGE", "HAVE", "HAZE",
                                         "HOLE", "CAPE", "HUSE", "LACE", "LINE", "LIVE", "LOVE",
                                         "MORE", "MOSE", "MORE", "NICE", "RAKE", "ROBE", "ROSE",
                                         "SISE", "SIZE", "WARE", "WAKE", "WISE", "WINE"};
// The length of these entries has to agree with the n that isSilentEInCompound passes along with
// the table.
constexpr char compoundPrefixes5[][6] = {"BLAKE", "BRAKE", "BRINE", "CARLE", "CLEVE",
                                         "DUNNE", "HEDGE", "HOUSE", "JEFFE", "LUNCE",
                                         "STOKE", "STONE", "THORE", "WEDGE", "WHITE"};

// Names whose E before the final S is pronounced ("Gonzales", "Flores").
constexpr char pronouncedESNames5[][6] = {"LOPES", "ESTES", "GOMES", "NUNES", "ALVES", "ICKES",
                                          "INNES", "PERES", "WAGES", "NEVES", "BENES", "DONES"};
constexpr char pronouncedESNames6[][7] = {"CORTES", "CHAVES", "VALDES", "ROBLES", "TORRES",
                                          "FLORES", "BORGES", "NIEVES", "MONTES", "SOARES",
                                          "VALLES", "GEDDES", "ANDRES", "VIAJES", "CALLES",
                                          "FONTES", "HERMES", "ACEVES", "BATRES", "MATHES"};
constexpr char pronouncedESNames7[][8] = {
    "DELORES", "MORALES", "DOLORES", "ANGELES", "ROSALES", "MIRELES", "LINARES",
    "PERALES", "PAREDES", "BRIONES", "SANCHES", "CAZARES", "REVELES", "ESTEVES",
    "ALVARES", "MATTHES", "SOLARES", "CASARES", "CACERES", "STURGES", "RAMIRES",
    "FUNCHES", "BENITES", "FUENTES", "PUENTES", "TABARES", "HENTGES", "VALORES"};
// The name tables are compared with the start of the word, and only for an E that is second to
// last. In "Mercedes" that is the E at 6; those at 1 and 4 are judged by the other rules.
constexpr char pronouncedESNames8[][9] = {
    "GONZALES", "MERCEDES", "FAGUNDES", "JOHANNES", "GONSALES", "BERMUDES", "CESPEDES",
    "BETANCES", "TERRONES", "DIOGENES", "CORRALES", "CABRALES", "MARTINES", "GRAJALES"};

} // namespace

void Metaphone3::encodeE()
{
    // "lame", "sake", "pate", "agape", "resume": silent, but said in the alternate reading.
    if (is("LAME", "SAKE", "PATE") || is("AGAPE") || (current == 5 && beginsWith("RESUME"))) {
        addWithAlternate("", "A");
        return;
    }
    if (is("INGE")) {
        addWithAlternate("A", "");
        return;
    }
    // "blessed", "learned"
    if (current == 5 && beginsWith("BLESSED", "LEARNED")) {
        // Writes the D along with the E, hence the step over both. The other paths in this method
        // leave current where it is.
        addExactApproxWithAlternate("D", "AD", "T", "AT");
        current += 2;
        return;
    }
    bool silent;
    // alInserted makes the E count as silent even where isSilentE says no, but the exceptions
    // still win.
    if (isSilentE() || alInserted)
        silent = !isPronouncedEException();
    else
        silent = isSilentEInCompound() && !isPronouncedEException();
    if (!silent)
        add("A");
    // Cleared once used, so that it does not silence a later E.
    alInserted = false;
}

// "cake", "jumped", "cakes", "likeness", "careless", "lovely"
bool Metaphone3::isSilentE() const
{
    // Has to come first, since the next test takes any final E as silent, and "karate" would lose
    // its last vowel.
    if (isPronouncedFinalE())
        return false;
    if (current == last)
        return true;
    const char16_t final = letterAt(last);
    // Needs at least two letters before the E, so "bed" and "yes" keep their vowel.
    if ((final == u'S' || final == u'D') && current > 1 && current + 1 == last) {
        const bool pronounced =
            at(-1, "TED", "SES", "CES") ||
            beginsWith("ANTIPODES", "ANOPHELES", "MOHAMMED", "MUHAMMED", "MOUHAMED", "MOHAMED",
                       "NORRED", "MEDVED", "MERCED", "ALLRED", "KHALED", "RASHED", "MASJED",
                       "JARED", "AHMED", "HAMED", "JAVED", "ABED", "IMED");
        if (!pronounced)
            return true;
    }
    // "likeness" has this E at 3 and its last letter at 7. The E inside NESS, at 5, passes none of
    // these tests and is heard.
    if (at(1, "NESS", "LESS") && current + 4 == last)
        return true;
    if (at(1, "LY") && current + 2 == last)
        return !beginsWith("CICELY");
    return false;
}

// "apostrophe", "the", "Renke", "cafe", "karate"
bool Metaphone3::isPronouncedFinalE() const
{
    if (current != last)
        return false;
    if (at(-6, "STROPHE"))
        return true;
    // "he" and "the" have no other vowel to carry the word; "ice" starts with one, so its E stays
    // silent.
    if (length == 2 || (length == 3 && !isVowelAt(0)))
        return true;
    // SKE is not among these endings, which is why "PENSKE" stands in the word table.
    if (endsWith("BKE", "DKE", "FKE", "KKE", "LKE", "NKE", "MKE", "PKE", "TKE", "VKE", "ZKE") &&
        !beginsWith("FINKE", "FUNKE", "FRANKE"))
        return true;
    if (endsWith("SCHKE"))
        return true;
    if (is("ACME", "NIKE", "CAFE", "RENE", "LUPE", "JOSE", "ESME"))
        return true;
    if (isInList(pronouncedFinalEWords5) || isInList(pronouncedFinalEWords6) ||
        isInList(pronouncedFinalEWords7))
        return true;
    return is("PENELOPE", "CALLIOPE", "CHIPOTLE", "ANTIGONE", "KAMIKAZE", "EURIDICE", "YOSEMITE",
              "FERRANTE", "HYPERBOLE", "GUACAMOLE", "XANTHIPPE", "SYNECDOCHE");
}

// "fireman", "housework", "Charleston"
bool Metaphone3::isSilentEInCompound() const
{
    // n is the length of the first element, whose E must be the current letter, so at most one of
    // the four lengths below can apply. "fireman" passes with n = 4: the E is at 3, the A at 5 is
    // a vowel, and MAN is not a listed tail.
    const auto qualifies = [this](int n) {
        return prefixEndsBeforeSyllable(n) && !tailIsListedSuffix(n);
    };
    // The prefix tests come last: they are the dearest, and each case needs both.
    if (qualifies(3) && beginsWith("OLE"))
        return true;
    if (qualifies(4) && inListAtIndex(0, compoundPrefixes4))
        return true;
    if (qualifies(5) && inListAtIndex(0, compoundPrefixes5))
        return true;
    if (qualifies(6) && beginsWith("BRIDGE", "CHEESE"))
        return true;
    // Covers "Charleston", whose first element ends in S and not in the E.
    return at(-5, "CHARLES");
}

bool Metaphone3::prefixEndsBeforeSyllable(int n) const
{
    // The second element must open with one consonant and a vowel, or with ST or SL and at least
    // one more letter. "Bridgestone" passes the second way, with n = 6 and ST at 6. The length
    // checks keep the letters looked at inside the word.
    return current == n - 1 && length > n + 1 &&
           (isVowelAt(n + 1) || (atIndex(n, "ST", "SL") && length > n + 2));
}

// True when the rest of the word from n on is exactly one of the endings. The E then stays heard:
// "firewood" with n = 4 leaves WOOD, so qualifies fails.
bool Metaphone3::tailIsListedSuffix(int n) const
{
    // Taking the endings by reference keeps them arrays, so sizeof gives the letters plus the NUL:
    // 5 for "WOOD", and 4 + 5 - 1 is the length of "firewood". A pointer passed here would give
    // the wrong size.
    const auto tailIs = [this, n](const auto &...endings) {
        return ((n + int(sizeof(endings)) - 1 == length && atIndex(n, endings)) || ...);
    };
    return n >= 0 && (tailIs("WOOD") || tailIs("WATER", "WORTH") ||
                      tailIs("TTE", "LIA", "NOW", "ROS", "RAS") ||
                      tailIs("TA", "TT", "NA", "NO", "NE", "RS", "RE", "LA", "AU", "RO", "RA") ||
                      tailIs("T", "R"));
}

// "Gonzales", "Sophocles", "Fred", "problem"
bool Metaphone3::isPronouncedEException() const
{
    // These names end in ES, which isSilentE would take for a silent ending as in "cakes".
    if (current + 1 == last) {
        if (at(-3, "OCLES", "ACLES", "AKLES") || beginsWith("INES"))
            return true;
        if (inListAtIndex(0, pronouncedESNames5) || inListAtIndex(0, pronouncedESNames6) ||
            inListAtIndex(0, pronouncedESNames7) || inListAtIndex(0, pronouncedESNames8))
            return true;
        if (beginsWith("CERVANTES", "FERNANDES", "GONCALVES", "BENEVIDES", "CIFUENTES", "SIFUENTES",
                       "SERVANTES", "HERNANDES", "BENAVIDES") ||
            beginsWith("ARCHIMEDES", "CARRIZALES", "MAGALLANES"))
            return true;
    }
    // Unlike the names above, these match wherever the E stands. "Fred" needs it, as isSilentE
    // reads its ED like that of "jumped"; so does "bridges", through DGES.
    return at(-2, "FRED", "DGES", "DRED", "GNES") || at(-5, "PROBLEM", "RESPLEN") ||
           at(-4, "REPLEN") || at(-3, "SPLE");
}
