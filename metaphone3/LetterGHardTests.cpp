// The tests that find a hard G before E, I or Y where the G would otherwise be soft.
#include "Metaphone3.h"

namespace {

// Words with a hard GE or GI, from three letters before the G.
constexpr char hardGENames6[][7] = {"FORGET", "TARGET", "MARGIT", "MARGET", "TURGEN", "BERGEN",
                                    "MORGEN", "JORGEN", "HAUGEN", "JERGEN", "JURGEN", "LINGEN",
                                    "BORGEN", "LANGEN", "KLAGEN", "STIGER", "BERGER"};
// A hard GE or GI and the letters after it, from the G.
constexpr char hardGEGIQuads[][5] = {"GETH", "GEAR", "GEIS", "GIRL", "GIVI", "GIVE",
                                     "GIFT", "GIRD", "GIRT", "GILV", "GILD", "GELD"};

} // namespace

// "Lange", "Inge", "renege"; asked only for a GE that ends the word
bool Metaphone3::isHardFinalGEWord() const
{
    return beginsWith("RENEGE", "STONGE", "STANGE", "PRANGE", "KRESGE", "BYRGE", "BIRGE", "BERGE",
                      "HAUGE", "HAGE", "LANGE", "SYNGE", "BENGE", "RUNGE", "HELGE", "INGE", "LAGE");
}

// "singing", "longing", "Ingeborg", "dingy"; not "syringes", "rangy", "stingy"
bool Metaphone3::isHardGAfterN() const
{
    if (at(-3, "DANG", "FANG", "SING") && !at(-5, "DISINGEN"))
        return true;
    if (beginsWith("INGEB", "ENGEB"))
        return true;
    if (at(-3, "RING", "WING", "HANG", "LONG") &&
        !(at(-4, "CRING", "FRING", "TWING", "CHANG", "PHANG") || at(-5, "SYRING") ||
          at(-3, "RINGENC", "RINGENT", "LONGITU", "LONGEVI") ||
          (at(0, "GINO") && current + 3 == last)))
        return true;
    if (at(-1, "NGY"))
        return !(at(-3, "RANGY", "MANGY", "MINGY") || at(-4, "SPONGY", "STINGY"));
    return false;
}

// "begin", "Hagen", "Turgenev"; not "engender", "plangent"
bool Metaphone3::isHardGInGENames() const
{
    if (inList(-3, hardGENames6) && !(at(0, "GENETIC", "GENESIS") || at(-4, "PLANGENT")))
        return true;
    if (at(-3, "BERGIN", "FEAGIN", "DURGIN") && current + 2 == last)
        return true;
    if (at(-2, "ENGEN") && !at(3, "DER", "ETI", "ESI"))
        return true;
    if (at(-4, "JUERGEN"))
        return true;
    if (beginsWith("NAGIN", "MAGIN", "HAGIN"))
        return true;
    if (is("ENGIN", "DEGEN", "LAGEN", "MAGEN"))
        return true;
    return at(-2, "BEGET", "BEGIN", "HAGEN", "FAGIN", "BOGEN", "WIGIN", "NTGEN", "EIGEN", "WEGEN",
              "WAGEN") &&
           !at(-5, "OSPHAGEN");
}

// "fogy", "yogi", "porgy", "Carnegie", "McGee", "bogie"
bool Metaphone3::isHardGInEYWords() const
{
    return at(1, "EYE") || at(-2, "FOGY", "POGY", "YOGI") || at(-2, "MAGEE", "MCGEE", "HAGIO") ||
           at(-1, "RGEY", "OGEY") || at(-3, "HOAGY", "STOGY", "PORGY") || at(-5, "CARNEGIE") ||
           (at(-1, "OGIE") && current + 2 == last);
}

// "forgive", "schoolgirl", "begird", "youngest", "Magill"; not "congest", "largish", "Sturgill"
bool Metaphone3::isHardGInGEGIQuad() const
{
    if (inList(0, hardGEGIQuads) && !at(-3, "GINGIV"))
        return true;
    if (at(1, "ISH") && current >= 1 && !beginsWith("LARG"))
        return true;
    if (at(-2, "MAGED", "MEGID") && current + 2 != last)
        return true;
    if (at(0, "GEZ"))
        return true;
    if (beginsWith("WEGE", "HAGE"))
        return true;
    if (at(-2, "ONGEST", "UNGEST") && current + 3 == last && !at(-3, "CONGEST"))
        return true;
    if (beginsWith("VOEGE", "BERGE", "HELGE"))
        return true;
    if (is("BOGY"))
        return true;
    if (at(0, "GIBBON"))
        return true;
    if (beginsWith("CORREGIDOR"))
        return true;
    return at(0, "GILL") && (current + 3 == last || current + 4 == last) && !beginsWith("STURGILL");
}
