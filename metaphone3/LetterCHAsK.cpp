/*
 * Holds the rules that read CH as K, the last ones encodeCH tries before its default.
 * encodeGermanicCH goes by position and neighbouring letters, the next rule by what follows the C,
 * and the last by what precedes it. Each either adds K, mostly with X as alternate, and steps over
 * both letters, or returns false with nothing changed. They rely on encodeCH having removed words
 * such as "much" and "spinach" beforehand.
 */
#include "Metaphone3.h"

namespace {

// Five letters from the C of a learned CH said as K: "chemist", "chondrite", "chiropractor".
constexpr char greekCHStems[][6] = {"CHEMI", "CHEMO", "CHEMU", "CHEMY", "CHOND", "CHONA", "CHONI",
                                    "CHOIR", "CHASM", "CHARO", "CHROM", "CHROI", "CHAMA", "CHALC",
                                    "CHALD", "CHAET", "CHIRO", "CHILO", "CHELA", "CHOUS", "CHEIL",
                                    "CHEIR", "CHEIM", "CHITI", "CHEOP"};

// The two letters before a CH said as K, and the CH: "Tycho", "Buchanan", "loch".
constexpr char chAsKQuads[][5] = {"TYCH", "TOCH", "BUCH", "MOCH", "CICH", "DICH",
                                  "NUCH", "EICH", "LOCH", "DOCH", "ZECH", "WYCH"};

} // namespace

// "Bach", "Nacht", "Munich", "Friedrich", "Christ"
bool Metaphone3::encodeGermanicCH()
{
    if (!isGermanicCH())
        return false;
    // Before R or L, as in "Christ", K stands without the X alternate.
    if (at(2, "R", "L") || startsWithSchSwJOrW())
        add("K");
    else
        addWithAlternate("K", "X");
    current += 2;
    return true;
}

// A set of independent tests, in which a failed one passes the word on to the next. It only reads
// the word; encodeGermanicCH does the adding and moving.
bool Metaphone3::isGermanicCH() const
{
    // After a consonant and A: "Bach", "Macher"; not "Machado" nor "Bachelor".
    if (current > 1 && !isVowelAt(current - 2) && at(-1, "ACH")) {
        // An undecided word is not refused here, it just has to qualify by a later test. "Machado"
        // meets none of them.
        const bool undecided = at(-2, "MACHADO", "MACHUCA", "LACHANC", "LACHAPE", "KACHATU") ||
                               at(-3, "KHACHAT") || letterAt(current + 2) == u'I';
        // An E after the CH needs one of the listed words: "Macher" passes, "Bachelor" does not.
        if (!undecided &&
            (letterAt(current + 2) != u'E' || at(-2, "BACHER", "MACHER", "MACHEN", "LACHER")))
            return true;
    }
    if (at(2, "T", "S") && !beginsWith("WHICHSOEVER", "LUNCHTIME"))
        return true;
    if (beginsWith("SCHR") || (current > 2 && at(-2, "MACHE")) ||
        (current == 2 && beginsWith("ZACH")) || at(-4, "SCHACH") || at(-1, "ACHEN") ||
        at(-3, "SPICH", "ZURCH", "BUECH"))
        return true;
    // Only inside a word, as in "Joachim"; a final CH is judged by the tests below.
    if (at(-3, "KIRCH", "JOACH", "BLECH", "MALCH") && !at(-3, "KIRCHNER") && current + 1 != last)
        return true;
    if (current + 1 == last) {
        if (at(-2, "NICH", "LICH", "BACH"))
            return true;
        // "Friedrich" matches DRICH. "Goodrich" does too, but is excepted, and as the closing test
        // wants A, O, U or E before the CH, it ends as not Germanic.
        if (at(-3, "URICH", "BRICH", "ERICH", "DRICH", "NRICH") && !at(-5, "ALDRICH") &&
            !at(-6, "GOODRICH") && !at(-7, "GINGERICH"))
            return true;
        if (at(-4, "ULRICH", "LFRICH", "LLRICH", "EMRICH", "ZURICH", "EYRICH"))
            return true;
    }
    // The blank in the second list lets a CH that ends one word of a longer text count as well.
    return (current == 0 || at(-1, "A", "O", "U", "E")) &&
           at(2, "L", "R", "N", "M", "B", "H", "F", "V", "W", " ");
}

// "character", "chorus", "chemistry", "chaos", "chimera"
bool Metaphone3::encodeCHAsKByFollowingLetters()
{
    // Gathers the candidates broadly; the test after it takes back the words that only look alike.
    const bool context =
        at(0, "CHAMOM", "CHARAC", "CHARIS", "CHARTO", "CHARTU", "CHARYB", "CHRIST", "CHEMIC",
           "CHILIA") ||
        (inList(0, greekCHStems) && !at(0, "CHEMIN") && !at(-2, "ANCHONDO")) ||
        (at(0, "CHISM", "CHELI") && !beginsWith("MACHISMO", "REVANCHISM", "RICHELIEU", "MICHEL") &&
         !is("CHISM")) ||
        (at(0, "CHOR", "CHOL", "CHYM", "CHYL", "CHLO", "CHOS", "CHUS", "CHOE") &&
         !beginsWith("CHOLLO", "CHOLLA", "CHORIZ")) ||
        (at(0, "CHAO") && current + 3 != last) ||
        (at(0, "CHIA") && !beginsWith("APPALACHIA", "CHIAPAS")) ||
        at(0, "CHIMERA", "CHIMAER", "CHIMERI") ||
        (current == 0 && beginsWith("CHAME", "CHELO", "CHITO")) ||
        ((current + 4 == last || current + 5 == last) && at(-1, "OCHETE"));
    if (!context)
        return false;
    // "chore" passes above through CHOR and is turned away here, so encodeCH gives it X, while
    // "chorus" keeps its K.
    if (is("CHORE", "CHOLO", "CHOLA") || at(0, "CHORT", "CHOSE") || at(-3, "CROCHET") ||
        beginsWith("CHEMISE", "CHARISE", "CHARISS", "CHAROLE"))
        return false;
    if (at(2, "R", "L"))
        add("K");
    else
        addWithAlternate("K", "X");
    current += 2;
    return true;
}

// "orchid", "psyche", "epoch", "Reich", "Achilles"
bool Metaphone3::encodeCHAsKByPrecedingLetters()
{
    // Exceptions sit beside the pattern they limit: "ostrich" contains TRICH and "Indochina"
    // contains DOCH, and both go on to the default X with K as alternate. The closing test takes
    // any final CH after A, O, U or E, which works because encodeCHAsX has already claimed "much",
    // "teach" and "touch".
    const bool asK =
        at(-2, "ORCHID", "NICHOL", "MECHAN", "LICHEN", "MACHIC", "PACHEL", "RACHIF", "RACHID",
           "RACHIS", "RACHIC", "MICHAL") ||
        at(-3, "MELCH", "GLOCH", "TRACH", "TROCH", "BRACH", "SYNCH", "PSYCH", "STICH", "PULCH",
           "EPOCH") ||
        (at(-3, "TRICH") && !at(-5, "OSTRICH")) ||
        (inList(-2, chAsKQuads) && !at(-4, "INDOCHINA") && !at(-2, "BUCHON")) ||
        at(-2, "LYCHN", "TACHO", "ORCHO", "ORCHI", "LICHO") ||
        (at(-1, "OCHER", "ECHIN", "ECHID") && (current == 1 || current == 2)) ||
        at(-4, "BRONCH", "STOICH", "STRYCH", "TELECH", "PLANCH", "CATECH", "MANICH", "MALACH",
           "BIANCH", "DIDACH") ||
        (at(-1, "ICHA", "ICHN") && current == 1) || at(-2, "ORCHESTR") ||
        at(-4, "BRANCHIO", "BRANCHIF") ||
        (at(-1, "ACHAB", "ACHAD", "ACHAN", "ACHAZ") && !at(-2, "MACHADO", "LACHANC")) ||
        at(-1, "ACHISH", "ACHILL", "ACHAIA", "ACHENE") ||
        at(-1, "ACHAIAN", "ACHATES", "ACHIRAL", "ACHERON") ||
        at(-1, "ACHILLEA", "ACHIMAAS", "ACHILARY", "ACHELOUS", "ACHENIAL", "ACHERNAR") ||
        at(-1, "ACHALASIA", "ACHILLEAN", "ACHIMENES") || at(-1, "ACHIMELECH", "ACHITOPHEL") ||
        (current == 2 && beginsWith("INCHOA", "ISCH")) ||
        (current + 1 == last && at(-1, "A", "O", "U", "E") && !beginsWith("DEBAUCH") &&
         !at(-2, "KOCH"));
    if (!asK)
        return false;
    addWithAlternate("K", "X");
    current += 2;
    return true;
}
