// G: the chain of rules, the silent G, GG, GK, GN, GLI, the soft G before A and the last rule for
// a G before E, I or Y.
#include "Metaphone3.h"

void Metaphone3::encodeG()
{
    if (skipInitialSilentG() || encodeGG() || encodeGK() || encodeGH() || skipSilentG() ||
        encodeGN() || encodeGLI() || encodeInitialGBeforeEIY() || encodeNGER() || encodeGER() ||
        encodeGEL() || encodeGBeforeEIY() || encodeSoftGBeforeA())
        return;
    // A G after C, K, G or Q adds nothing of its own
    if (!at(-1, "C", "K", "G", "Q"))
        addExactApprox("G", "K");
    ++current;
}

// "gnome", "gnat"
bool Metaphone3::skipInitialSilentG()
{
    if (current != 0 || length < 2 || !beginsWith("GN"))
        return false;
    ++current;
    return true;
}

// Italian "aggio", "suggest", "Reggie"; otherwise one hard G for the pair, as in "egg"
bool Metaphone3::encodeGG()
{
    if (letterAt(current + 1) != u'G')
        return false;
    const bool soft = at(-1, "AGGIA", "OGGIA", "AGGIO", "EGGIO", "EGGIA", "IGGIO") ||
                      (at(-1, "UGGIE") && current + 3 != last && current + 4 != last) ||
                      (current + 2 == last && at(-1, "AGGI", "OGGI")) ||
                      at(-2, "SUGGES", "XAGGER", "REGGIE");
    if (soft) {
        if (at(-2, "SUGGEST"))
            addExactApprox("G", "K");
        add("J");
        current += encodeVowels ? 2 : 3;
        return true;
    }
    addExactApprox("G", "K");
    current += 2;
    return true;
}

// GK is one K
bool Metaphone3::encodeGK()
{
    if (letterAt(current + 1) != u'K')
        return false;
    add("K");
    current += 2;
    return true;
}

// "phlegm", "paradigm", "Huges", "Nguyen"
bool Metaphone3::skipSilentG()
{
    const bool silent = (current + 1 == last && (at(-1, "EGM", "IGM", "AGM") || at(0, "GT"))) ||
                        is("HUGES") || (beginsWith("NG") && current != last);
    if (!silent)
        return false;
    ++current;
    return true;
}

// French and Italian "cognac", "poignant", "lasagne" say the GN as N; "signal", "ignite" do not
bool Metaphone3::encodeGN()
{
    if (letterAt(current + 1) != u'N')
        return false;
    const bool candidate =
        current >= 2 &&
        (at(-1, "I", "U", "E") || at(-3, "LORGNETTE") || at(-2, "LAGNIAPPE") || at(-2, "COGNAC") ||
         at(-3, "CHAGNON") || at(-5, "COMPAGNIE") || at(-4, "BOLOGN"));
    const bool sounded =
        at(2, "ATION") || at(2, "ATOR") || at(2, "ATE", "ITY") ||
        (at(2, "AN", "AC", "IA", "UM") && !at(-3, "POIGNANT") && !at(-2, "COGNAC")) ||
        beginsWith("SPIGNER", "STEGNER") || is("SIGNE") ||
        at(-2, "LIGNI", "LIGNO", "REGNA", "DIGNI", "WEGNE", "TIGNE", "RIGNE", "REGNE", "TIGNO") ||
        at(-2, "SIGNAL", "SIGNIF", "SIGNAT") || at(-1, "IGNIT") || at(-2, "SIGNET", "LIGNEO");
    const bool nReading = (candidate && !sounded) || (current + 2 == last && at(0, "GNE", "GNA") &&
                                                      !at(-2, "SIGNA", "MAGNA", "SIGNE"));
    if (nReading)
        addExactApproxWithAlternate("N", "GN", "N", "KN");
    else
        addExactApprox("GN", "KN");
    current += 2;
    return true;
}

// "intaglio", "seraglio"
bool Metaphone3::encodeGLI()
{
    if (!at(1, "LIA", "LIO", "LIE") || !isVowelAt(current - 1))
        return false;
    addExactApproxWithAlternate("L", "GL", "L", "KL");
    current += 2;
    return true;
}

// "margarine", "gaol", "algae"
bool Metaphone3::encodeSoftGBeforeA()
{
    const bool soft = at(-3, "MARGARY") || (at(-3, "MARGARI") && !at(-3, "MARGARIT")) ||
                      beginsWith("GAOL") || at(-2, "ALGAE");
    if (!soft)
        return false;
    addSoftG();
    current += encodeVowels ? 1 : 2;
    return true;
}

// Any other G before E, I or Y: soft as in "page", "agile", hard as in "begin", "forgive",
// "Lange"; the G after an initial MC, as in "McGee", is not heard
bool Metaphone3::encodeGBeforeEIY()
{
    if (!isEIOrYAt(current + 1))
        return false;
    if (at(0, "GE") && current == last - 1) {
        if (isHardFinalGEWord())
            addHardGBeforeEI();
        else
            add("J");
    } else if (isHardGBeforeEI()) {
        if (current != 2 || !beginsWith("MC"))
            addHardGBeforeEI();
    } else {
        addSoftG();
    }
    current += encodeVowels ? 1 : 2;
    return true;
}

bool Metaphone3::isHardGBeforeEI() const
{
    if (current + 1 == last && letterAt(current + 1) == u'E')
        return false;
    return isHardGAfterN() || isHardGInGENames() || isHardGInEYWords() || isHardGInGEGIQuad();
}
