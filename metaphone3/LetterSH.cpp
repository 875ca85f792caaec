#include "Metaphone3.h"

namespace {

// The four letters from the H when S and H end and begin two parts of a compound ("mooshead").
constexpr char shSplitEndings[][5] = {"HEIM", "HOEK", "HOLM", "HOLZ", "HOOD", "HEAD", "HEID",
                                      "HAAR", "HORS", "HOLE", "HUND", "HELM", "HAWK", "HILL"};

} // namespace

// "shoe", "cashmere"; split in "mishap", "grasshopper", "dishonest"
bool Metaphone3::encodeSH()
{
    if (!at(0, "SH"))
        return false;
    if (at(-2, "CASHMERE")) {
        add("J");
    } else if (current == 0) {
        add("X");
    } else if (isSplitSH()) {
        // After another S the sound is already there ("grasshopper").
        if (letterAt(current - 1) != u'S')
            add("S");
    } else {
        add("X");
    }
    current += 2;
    return true;
}

// S and H belong to two parts of a compound.
bool Metaphone3::isSplitSH() const
{
    return (at(1, "HAP") && current + 3 == last) || inList(1, shSplitEndings) ||
           at(1, "HEART", "HATCH", "HOUSE", "HOUND", "HONOR") ||
           (at(2, "EAR") && current + 4 == last) || (at(2, "ORN") && !at(-2, "UNSHORN")) ||
           (at(1, "HOUR") && !beginsWith("BASHOUR", "MANSHOUR", "ASHOUR")) ||
           at(2, "ARMON", "ONEST", "ALLOW", "OLDER", "OPPER", "EIMER", "ANDLE", "ONOUR") ||
           at(2, "ABILLE", "UMANCE", "ABITUA");
}

// "schmidt", "school", "mischief"
bool Metaphone3::encodeSCH()
{
    if (!at(1, "CH"))
        return false;
    // "mischief", "discharge": only the S is taken, the CH is left to the C rules.
    if (current > 0 && (at(3, "IEF", "EAT") || at(3, "ANCE", "ARGE") || beginsWith("ESCHEW"))) {
        add("S");
        current += 1;
        return true;
    }
    if (!isSchSaidSK()) {
        add("X");
    } else if (at(3, "ER", "EN", "IS") && (current + 4 == last || at(3, "ENK", "ENB", "IST"))) {
        addWithAlternate("X", "SK");
    } else {
        add("SK");
    }
    current += 3;
    return true;
}

// "school", "schizoid", "eschatology", "schuyler"
bool Metaphone3::isSchSaidSK() const
{
    return (at(3, "OO", "ER", "EN", "UY", "ED", "EM", "IA", "IZ", "IS", "OL") &&
            !at(0, "SCHOLT", "SCHISL", "SCHERR")) ||
           at(3, "ISZ") ||
           (at(-1, "ESCHAT", "ASCHIN", "ASCHAL", "ISCHAE", "ISCHIA") && !at(-2, "FASCHING")) ||
           (at(-1, "ESCHI") && current + 3 == last) || letterAt(current + 3) == u'Y';
}
