#include "Metaphone3.h"

namespace {

// The H after the T and the three letters after it, when T and H end and begin two parts of a
// compound ("pothole", "anthill").
constexpr char thSplitEndings[][5] = {"HOOD", "HEAD", "HEID", "HAND", "HILL", "HOLD",
                                      "HAWK", "HEAP", "HERD", "HOLE", "HOOK", "HUNT",
                                      "HUMO", "HAUS", "HOFF", "HARD"};

} // namespace

// "pothole", "sweetheart", "eastham", "esther", "goethe"; "posthumous" says X
bool Metaphone3::encodeTHAsT()
{
    // Every case below has its H right after the T.
    if (letterAt(current + 1) != u'H')
        return false;
    const bool applies =
        (current >= 1 && inList(1, thSplitEndings) && !at(-3, "SOUTH", "NORTH")) ||
        at(1, "HOUSE", "HEART", "HASTE", "HYPNO", "HEQUE") ||
        (current + 4 == last && at(1, "HALL") && !at(-3, "SOUTH", "NORTH")) ||
        (current + 3 == last && at(1, "HAM") &&
         !beginsWith("GOTHAM", "WITHAM", "LATHAM", "BENTHAM", "WALTHAM", "WORTHAM", "GRANTHAM")) ||
        (at(1, "HATCH") && current > 0 && !at(-2, "UNTHATCH")) || at(-3, "WARTHOG") ||
        at(-2, "ESTHER") || at(-3, "GOETHE") || at(-2, "NATHALIE");
    if (!applies)
        return false;
    add(at(-3, "POSTHUM") ? "X" : "T");
    current += 2;
    return true;
}

// "matthew", "outthink"
bool Metaphone3::encodeTTH()
{
    if (!at(0, "TTH"))
        return false;
    add(at(-2, "MATTH") ? "0" : "T0");
    current += 3;
    return true;
}

// "thin", "clothes"; "thomas", "thames", "van thiel" say T; "smith" keeps T in the alternate key
bool Metaphone3::encodeTH()
{
    if (!at(0, "TH"))
        return false;
    if (at(-3, "CLOTHES")) {
        current += 3;
        return true;
    }
    if (at(2, "OMAS", "OMPS", "OMPK", "OMSO", "OMSE", "AMES", "OVEN", "OFEN", "ILDA", "ILDE") ||
        is("THOM", "THOMS") || beginsWith("VAN ", "VON ") || beginsWith("SCH"))
        add("T");
    else if (beginsWith("SM"))
        addWithAlternate("0", "T");
    else
        add("0");
    current += 2;
    return true;
}
