// The letters G to N, one step at a time: for a letter in a word, the fragments its encoder
// appends to each key and the letters it leaves for the next step.

#include "Metaphone3.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The values are bits that runStep tests one by one, and together they run from 0 to 3, which lets
// describe use them as an array index. A new flag would need a new bit and more names there.
enum Flags
{
    Plain = 0,
    // Without this bit a step often passes over the vowel after its letter, so SUgGEST leaves ST.
    // With it the vowel stays for the next step, and the rest is EST.
    Vowels = 1,
    // This bit keeps voiced letters apart from unvoiced ones: the hard G of SIgNAL gives GN
    // instead of KN, and WOUlD gives D instead of T.
    Exact = 2,
    VowelsExact = Vowels | Exact,
};

// The letter under test is written in lower case, as in "SUgGEST".
struct Step
{
    const char *word;
    int flags;
    const char *primary;   // fragments appended to the primary key
    const char *alternate; // fragments appended to the alternate key
    const char *rest;      // the letters from the position the step leaves `current` at
};

// What one step did, copied out of the encoder so that it outlives the next run on the same
// Metaphone3. The field order matters, because run fills the struct by position.
struct Outcome
{
    std::string primary;
    std::string alternate;
    int current;
    // Read back by the LWithVowels test, since the key text alone can't show it: TABlE and RIEDl
    // both append AL, but the flag is set only for TABlE.
    bool alInserted;
};

} // namespace

// Stands between the two unnamed namespaces, at global scope, so that its name has external
// linkage and a friend declaration in another file can match it. Moved into an unnamed namespace
// it would be a different type.
struct Metaphone3Probe
{
    // Runs the encoder of the letter at pos, as encode() would, on empty keys.
    static Outcome run(Metaphone3 &m, int pos)
    {
        // Callers reuse one Metaphone3 for many steps, so both drafts and alInserted are reset
        // here. Otherwise fragments of an earlier word would show up in front of this step's own.
        m.primaryDraft.clear(64);
        m.alternateDraft.clear(64);
        m.alInserted = false;
        // The word must be set before the call, as length and last are derived from it here. For
        // SUGGEST they become 7 and 6, and current then starts at the letter under test instead of
        // at 0.
        m.length = m.word.size();
        m.last = m.length - 1;
        m.current = pos;
        switch (m.letterAt(pos)) {
        case u'G':
            m.encodeG();
            break;
        case u'H':
            m.encodeH();
            break;
        case u'J':
            // The order decides the result. The Spanish rules go first, then the JOJOBA rules, and
            // encodeJ runs only if both return false. So jORGE is finished by the first test with
            // JRJ and HRH, while jORGENSEN falls through to encodeJ and gets J and A.
            if (!m.encodeSpanishJ() && !m.encodeJInJojoba())
                m.encodeJ();
            break;
        case u'K':
            m.encodeK();
            break;
        case u'L':
            m.encodeL();
            break;
        case u'M':
            m.encodeM();
            break;
        case u'N':
            m.encodeN();
            break;
        default:
            // This records a failure without leaving the function, so an Outcome is still
            // returned. A table row that marks a vowel, for instance, ends up here.
            ADD_FAILURE() << "no letter of G to N at " << pos;
            // Moves on by one letter so that the returned position still lies after pos, as it
            // does for a real step.
            ++m.current;
            break;
        }
        return {text(m.primaryDraft), text(m.alternateDraft), m.current, m.alInserted};
    }
    static std::string text(const KeyDraft &key)
    {
        QString letters;
        // The draft's own size is passed as the limit, so the comparison covers the whole key and
        // not a shortened one.
        key.copyTo(letters, key.size());
        return letters.toStdString();
    }
};

namespace {

std::string describe(const Step &s)
{
    // Indexed by the flag bits, so the order must follow the enum: 0 plain, 1 vowels, 2 exact, 3
    // both. A step for TABlE with Vowels is reported as "TABlE (vowels)".
    static const char *const names[] = {"plain", "vowels", "exact", "vowels+exact"};
    return std::string(s.word) + " (" + names[s.flags] + ")";
}

// Turns the marked spelling into a plain upper-case word and a position, then runs the step.
// "SUgGEST" becomes SUGGEST with position 2. Only word and flags of the step are read; comparing
// the results is left to the caller. The word stays in m afterwards, where expectSteps picks it
// up.
Outcome runStep(const Step &s, Metaphone3 &m)
{
    const std::string marked = s.word;
    int pos = -1;
    std::string word;
    for (char ch : marked) {
        // If a word held several lower-case letters, each would be raised to upper case but the
        // last one would set the position, so a row should mark exactly one.
        if (ch >= 'a' && ch <= 'z') {
            pos = int(word.size());
            ch = char(ch - 'a' + 'A');
        }
        word += ch;
    }
    // The ASSERT macros of GoogleTest return without a value and so can't be used in a function
    // that returns an Outcome; hence EXPECT.
    EXPECT_GE(pos, 0) << "no letter marked in " << marked;
    // Both options are written on every call, because the encoder still holds those of the
    // previous step.
    m.encodeVowels = s.flags & Vowels;
    m.encodeExact = s.flags & Exact;
    m.word = QString::fromLatin1(word.c_str());
    return Metaphone3Probe::run(m, pos);
}

// Runs the steps in turn on one shared encoder, which also shows that nothing from one word leaks
// into the next. The EXPECT checks don't stop the loop, so a single run reports every row that
// differs, each named by describe.
void expectSteps(std::initializer_list<Step> steps)
{
    Metaphone3 m;
    for (const Step &s : steps) {
        const Outcome out = runStep(s, m);
        EXPECT_EQ(out.primary, s.primary) << describe(s);
        EXPECT_EQ(out.alternate, s.alternate) << describe(s);
        const std::string word = m.word.toStdString();
        // substr throws when its start lies beyond the end, so the position is capped at the
        // word's size; a step that ends at or past the end reads as an empty rest. Indexing bytes
        // by current works because the table words are ASCII, one byte for each letter.
        const std::string rest = word.substr(std::min<std::size_t>(out.current, word.size()));
        EXPECT_EQ(rest, s.rest) << describe(s);
    }
}

TEST(Metaphone3GToN, GSilentDoubledAndGN)
{
    // Rows that differ in one letter or one flag mark the borders between rules. COgNAC gives N
    // with KN as the alternate, while SIgNAL has KN in both keys. BAgGIE is hard where REgGIE is
    // soft. The rest column shows how far a step goes: SUgGEST takes both Gs and, in Plain, the E
    // as well.
    expectSteps({
        {"gNOME", Plain, "", "", "NOME"},
        {"SUgGEST", Plain, "KJ", "KJ", "ST"},
        {"SUgGEST", Vowels, "KJ", "KJ", "EST"},
        {"SUgGEST", Exact, "GJ", "GJ", "ST"},
        {"AgGIO", Plain, "J", "J", "O"},
        {"REgGIE", Plain, "J", "J", "E"},
        {"BAgGIE", Plain, "K", "K", "IE"},
        {"BAgGIE", Exact, "G", "G", "IE"},
        {"SMUgGIERS", Plain, "J", "J", "ERS"}, // UGGIE with two letters after it
        {"PUgGIE", Plain, "K", "K", "IE"},     // ... ending the word
        {"PUgGIES", Plain, "K", "K", "IES"},   // ... with one letter after it
        {"DOgKENNEL", Plain, "K", "K", "ENNEL"},
        {"PHLEgM", Plain, "", "", "M"},
        {"PARADIgM", Plain, "", "", "M"},
        {"ZIgT", Plain, "", "", "T"},
        {"HUgES", Plain, "", "", "ES"},
        {"NgUYEN", Plain, "", "", "UYEN"},
        {"COgNAC", Plain, "N", "KN", "AC"},
        {"COgNAC", Exact, "N", "GN", "AC"},
        {"POIgNANT", Plain, "N", "KN", "ANT"},
        {"SIgNAL", Plain, "KN", "KN", "AL"},
        {"SIgNAL", Exact, "GN", "GN", "AL"},
        {"SIgNET", Plain, "KN", "KN", "ET"},
        {"DESIgNATION", Plain, "KN", "KN", "ATION"},
        {"IgNITE", Plain, "KN", "KN", "ITE"},
        {"LASAgNE", Plain, "N", "KN", "E"},
        {"CAMPAgNA", Plain, "N", "KN", "A"},
        {"SIgNE", Plain, "KN", "KN", "E"},
        {"MAgNA", Plain, "KN", "KN", "A"},
        {"INTAgLIO", Plain, "L", "KL", "IO"},
        {"INTAgLIO", Exact, "L", "GL", "IO"},
        {"ANgLIA", Plain, "K", "K", "LIA"}, // no vowel before GLI: the default
        {"ALgAE", Plain, "J", "K", "E"},
        {"ALgAE", VowelsExact, "J", "G", "AE"},
        {"MARgARINE", Plain, "J", "K", "RINE"},
        {"MARgARITA", Plain, "K", "K", "ARITA"},
        {"gAOL", Plain, "J", "K", "OL"},
        {"GAOLINg", Plain, "J", "K", ""},       // every G of a GAOL word that gets this far
        {"BACKgAMMON", Plain, "", "", "AMMON"}, // after C, K, G or Q the G adds nothing
        {"EXgRATIA", Plain, "K", "K", "RATIA"},
        {"EXgRATIA", Exact, "G", "G", "RATIA"},
    });
}

TEST(Metaphone3GToN, InitialGBeforeEIY)
{
    // The order of the keys carries the meaning: J then K puts the soft sound first, K then J the
    // hard one. A longer word can turn it round, as gINGER is J and K but gINGERICH K and J. gILA
    // gives H, yet gILAS is back to K and J, so that rule must not match by prefix.
    expectSteps({
        {"gIRAFFE", Plain, "J", "K", "RAFFE"},
        {"gIRAFFE", Vowels, "J", "K", "IRAFFE"},
        {"gINGER", Exact, "J", "G", "NGER"},
        {"gEORGE", Plain, "J", "K", "ORGE"},
        {"gIGI", Plain, "J", "K", "GI"}, // soft by the second test only
        {"gIDE", Plain, "J", "K", "DE"},
        {"gINGERICH", Plain, "K", "J", "NGERICH"},
        {"gINGERICH", Exact, "G", "J", "NGERICH"},
        {"gERBER", Plain, "K", "J", "RBER"}, // a soft pair, then a hard five
        {"gETTY", Plain, "K", "J", "TTY"},
        {"gIDEON", Plain, "K", "J", "DEON"},
        {"gIBBON", Plain, "K", "J", "BBON"},
        {"gELDING", Plain, "K", "J", "LDING"}, // a soft pair, then a hard triple
        {"gILA", Plain, "H", "H", "LA"},
        {"gILAS", Plain, "K", "J", "LAS"},
        {"gYM", Plain, "J", "K", "M"},
        {"gYULA", Plain, "K", "K", "ULA"},
        {"gYULA", Exact, "G", "G", "ULA"},
        {"gYNAECOLOGY", Plain, "K", "K", "NAECOLOGY"},
    });
}

TEST(Metaphone3GToN, GBeforeER)
{
    // The letters around GER decide which sound leads, and those after it count too: BERgER is K
    // and J, but BERgERAC is J and K. JAEgER and SCHWEIgER have no soft alternate at all. In Plain
    // the E is passed over, so TIgER leaves R; with Vowels it leaves ER.
    expectSteps({
        {"FINgER", Plain, "K", "J", "R"},
        {"FINgERED", Plain, "K", "J", "RED"},
        {"SINgER", Plain, "K", "J", "R"},
        {"HANgER", Exact, "G", "J", "R"},
        {"YOUNgER", Plain, "K", "J", "R"},
        {"KLINgER", Plain, "K", "J", "R"},
        {"SPRINgER", Plain, "K", "J", "R"},
        {"DANgER", Plain, "J", "K", "R"},
        {"DANgER", Vowels, "J", "K", "ER"},
        {"STRANgER", Plain, "J", "K", "R"},
        {"MESSENgER", Plain, "J", "K", "R"},
        {"BOULANgER", Plain, "J", "K", "R"}, // a hard stem, but BOULANG
        {"CHANgER", Plain, "J", "K", "R"},   // ... CHANG
        {"TIgER", Plain, "K", "J", "R"},
        {"TIgER", VowelsExact, "G", "J", "ER"},
        {"EAgER", Plain, "K", "J", "R"},
        {"AgER", Plain, "K", "J", "R"},
        {"HARgER", Plain, "K", "J", "R"},
        {"BERgER", Plain, "K", "J", "R"},
        {"PAgER", Plain, "J", "K", "R"},
        {"ROgER", Plain, "J", "K", "R"},
        {"LARgER", Plain, "J", "K", "R"},
        {"MARgERY", Plain, "J", "K", "RY"},
        {"BERgERAC", Plain, "J", "K", "RAC"},
        {"JAEgER", Plain, "K", "K", "R"},
        {"SCHWEIgER", Exact, "G", "G", "R"},
        {"LYBARgER", Plain, "K", "J", "R"}, // BARGER with two letters before it
        {"ABARgER", Plain, "J", "K", "R"},  // ... but not with one
    });
}

TEST(Metaphone3GToN, GBeforeEL)
{
    // Three outcomes are told apart here: hard first (BAgEL, K and J), soft first (ANgEL, J and K)
    // and hard only (WEIgEL, K and K). The E goes with the G in Plain, which leaves L, and stays
    // with Vowels, which leaves EL.
    expectSteps({
        {"BAgEL", Plain, "K", "J", "L"},
        {"VOgEL", Plain, "K", "J", "L"},
        {"SPIEgEL", Plain, "K", "J", "L"},
        {"DANEgELD", Plain, "K", "J", "LD"},
        {"AgELS", Plain, "K", "J", "LS"}, // five letters, nothing before the vowel
        {"ANgEL", Plain, "J", "K", "L"},
        {"NIgEL", Plain, "J", "K", "L"},
        {"CUDgEL", Plain, "J", "K", "L"},
        {"WEIgEL", Plain, "K", "K", "L"},
        {"WEIgEL", Vowels, "K", "K", "EL"},
    });
}

TEST(Metaphone3GToN, OtherGBeforeEIY)
{
    // Many of these words are exceptions to one another, so widening one rule can break a
    // neighbour. LONgING is hard but LONgINO soft, SINgING hard but SYRINgES soft, and STRONgEST
    // hard but CONgEST soft. A final GE may lead with either sound: PAgE is J in both keys, LANgE
    // K and J.
    expectSteps({
        {"PAgE", Plain, "J", "J", ""},
        {"PAgE", Vowels, "J", "J", "E"},
        {"LANgE", Plain, "K", "J", ""},
        {"INgE", Exact, "G", "J", ""},
        {"RENEgE", Plain, "K", "J", ""},
        {"GEORgE", Plain, "J", "J", ""},
        {"WHARgE", Plain, "J", "J", ""},
        {"SINgING", Plain, "K", "J", "NG"},
        {"LONgING", Plain, "K", "J", "NG"},
        {"INgEBORG", Plain, "K", "J", "BORG"},
        {"DINgY", Plain, "K", "J", ""},
        {"DISINgENUOUS", Plain, "J", "K", "NUOUS"},
        {"SYRINgES", Plain, "J", "K", "S"},
        {"LONgINO", Plain, "J", "K", "NO"},
        {"RANgY", Plain, "J", "K", ""},
        {"STINgY", Plain, "J", "K", ""},
        {"BEgIN", Plain, "K", "J", "N"},
        {"BEgINNING", Plain, "K", "J", "NNING"},
        {"HAgEN", Plain, "K", "J", "N"},
        {"TURgENEV", Plain, "K", "J", "NEV"},
        {"ENgENDER", Plain, "J", "K", "NDER"},
        {"FOgY", Plain, "K", "J", ""},
        {"YOgI", Plain, "K", "J", ""},
        {"PORgY", Plain, "K", "J", ""},
        {"CARNEgIE", Plain, "K", "J", "E"},
        {"BOgIE", Plain, "K", "J", "E"},
        {"MCgEE", Plain, "", "", "E"}, // the hard G after an initial MC is not heard
        {"MCgEE", Vowels, "", "", "EE"},
        {"MAgEE", Plain, "K", "J", "E"}, // ... but after any other beginning it is
        {"FORgIVE", Plain, "K", "J", "VE"},
        {"BEgIRD", Plain, "K", "J", "RD"},
        {"STRONgEST", Plain, "K", "J", "ST"},
        {"YOUNgEST", Plain, "K", "J", "ST"},
        {"MAgILL", Plain, "K", "J", "LL"},
        {"CONgEST", Plain, "J", "K", "ST"},
        {"LARgISH", Plain, "J", "K", "SH"},
        {"STURgILL", Plain, "J", "K", "LL"},
        {"GINgIVITIS", Plain, "J", "K", "VITIS"},
        {"FITZgIBBON", Plain, "K", "J", "BBON"},
        {"BERgEMANN", Plain, "K", "J", "MANN"},
        {"SWINgING", Plain, "K", "K", "NG"}, // a hard G in a SW word: both keys
        {"AgILE", Plain, "J", "K", "LE"},
        {"AgILE", Exact, "J", "G", "LE"},
    });
}

TEST(Metaphone3GToN, GH)
{
    // The step passes over the H along with the G, and sometimes a T too. LAUgHTER yields FT and
    // DAUgHTER T, both leaving ER, whereas NIgHT adds nothing and leaves the T to its own step.
    // Taking the T in the wrong case would lose it or write it twice. The keys can also differ by
    // silence: GOUgH has an empty primary and F as alternate, BALOgH K and an empty alternate.
    expectSteps({
        {"gHOST", Plain, "K", "K", "OST"},
        {"gHOST", Exact, "G", "G", "OST"},
        {"gHIA", Plain, "J", "J", "IA"},
        {"BURgHER", Plain, "K", "K", "ER"},
        {"GREENHALgH", Plain, "J", "J", ""},
        {"DONOgHUE", Plain, "H", "H", "UE"},
        {"CALLAgHAN", Plain, "H", "H", "AN"},
        {"LAUgHTER", Plain, "FT", "FT", "ER"},
        {"DRAUgHT", Plain, "FT", "FT", ""},
        {"SLAUgHTER", Plain, "T", "T", "ER"},
        {"BOUgHT", Plain, "T", "T", ""},
        {"DAUgHTER", Plain, "T", "T", "ER"},
        {"BIgHEAD", Plain, "K", "K", "EAD"},
        {"DOgHOUSE", Exact, "G", "G", "OUSE"},
        {"NIgHT", Plain, "", "", "T"},
        {"HIgHER", Plain, "", "", "ER"},
        {"HUgH", Plain, "", "", ""},
        {"THOUgH", Plain, "", "", ""},
        {"DOUgH", Plain, "", "", ""},
        {"THROUgH", Plain, "", "", ""},
        {"PUgH", Plain, "", "", ""},
        {"BROUgHAM", Plain, "", "", "AM"},
        {"LEIgH", Plain, "", "", ""},
        {"BAgHDAD", Plain, "K", "K", "DAD"},
        {"GALLAgHER", Plain, "K", "K", "ER"},
        {"TOUgH", Plain, "F", "F", ""},
        {"LAUgH", Plain, "F", "F", ""},
        {"ENOUgH", Plain, "F", "F", ""},
        {"BREUgHEL", Plain, "K", "K", "EL"},
        {"HICCOUgH", Plain, "P", "P", ""},
        {"LOUgH", Plain, "K", "K", ""},
        {"LOUgHLIN", Plain, "K", "K", "LIN"},
        {"MCLOUgHLIN", Plain, "K", "F", "LIN"},
        {"COUgHLAN", Plain, "K", "F", "LAN"},
        {"GOUgH", Plain, "", "F", ""},
        {"BALOgH", Plain, "K", "", ""},
        {"BALOgH", Exact, "G", "", ""},
    });
}

TEST(Metaphone3GToN, H)
{
    // A silent H hands over to the vowel sound, written as A, and the vowels behind it are passed
    // over with it: hOUR gives A and leaves R. With Vowels, hERB gives HA and A and still leaves
    // RB, because its E is already in the keys. hUEY, in contrast, leaves its vowels to later
    // steps in that mode.
    expectSteps({
        {"hOUR", Plain, "A", "A", "R"},
        {"hEIR", Vowels, "A", "A", "R"},
        {"hONEST", Plain, "A", "A", "NEST"},
        {"hONOUR", Plain, "A", "A", "NOUR"},
        {"hERB", Plain, "H", "A", "RB"},
        {"hERB", Vowels, "HA", "A", "RB"},
        {"DIShONEST", Plain, "", "", "NEST"}, // inside a word only with the vowels
        {"DIShONEST", Vowels, "A", "A", "NEST"},
        {"hSIEH", Plain, "X", "X", "IEH"},
        {"hUANG", Plain, "A", "A", "NG"},
        {"hWANG", Vowels, "A", "A", "NG"},
        {"hUEY", Plain, "H", "H", "EY"},
        {"hUEY", Vowels, "H", "H", "UEY"},
        {"GRAhAM", Plain, "", "", "M"},
        {"GRAhAM", Vowels, "", "", "M"},
        {"NIhILISM", Plain, "", "", "LISM"},
        {"COhEN", Plain, "", "", "N"},
        {"AhA", Plain, "H", "H", ""},
        {"AhA", Vowels, "H", "H", "A"},
        {"BOWhEAD", Plain, "H", "H", "AD"},
        {"AhHA", Plain, "H", "H", "A"}, // the first H of HH before a vowel
        {"AhHA", Vowels, "H", "H", "HA"},
        {"OhM", Plain, "", "", "M"},
        {"ABhOR", Plain, "", "", "OR"}, // after a consonant other than W
        {"h", Plain, "", "", ""},
    });
}

TEST(Metaphone3GToN, J)
{
    // These words reach encodeJ or the JOJOBA rules unless the Spanish rules claim them first. In
    // Plain jOJOBA passes four letters, gives HH and leaves BA; with Vowels the first O is written
    // as A, giving HAH, and the second is left, so the rest is OBA. A leading J may sound as J, as
    // a vowel, or as one in each key, as in jANE.
    expectSteps({
        {"j", Plain, "J", "J", ""},
        {"jA", Plain, "J", "J", ""},
        {"jA", Vowels, "JA", "JA", ""},
        {"jAHN", Plain, "A", "A", "HN"},
        {"jAHN", Vowels, "A", "A", "AHN"},
        {"jOHANN", Plain, "A", "A", "HANN"},
        {"jUNG", Plain, "A", "A", "NG"}, // the UNGL window runs past the end
        {"jUGO", Plain, "A", "A", "GO"},
        {"jUNGLE", Plain, "J", "A", "NGLE"}, // JUNG is a name also said with a Y
        {"jANE", Plain, "J", "A", "NE"},
        {"jANSEN", Vowels, "JA", "A", "NSEN"},
        {"jOSEPHSTAD", Plain, "J", "A", "SEPHSTAD"}, // the first six letters are a name
        {"jAKUBOWSKI", Plain, "J", "A", "KUBOWSKI"},
        {"jACK", Plain, "J", "J", "CK"},
        {"jACK", Vowels, "JA", "JA", "CK"},
        {"jOJOBA", Plain, "HH", "HH", "BA"},
        {"jOJOBA", Vowels, "HAH", "HAH", "OBA"},
        {"jUJUY PROVINCE", Plain, "HH", "HH", "Y PROVINCE"},
        {"jUJUY", Plain, "J", "J", "JUY"}, // without the blank it is no JUJUY
        {"BAjA", Plain, "H", "H", ""},
        {"BAjA", Vowels, "H", "H", "A"},
        {"FRIjOL", Plain, "H", "H", "L"},
        {"ROjAS", Plain, "H", "H", "S"},
        {"PAREjA", Plain, "H", "H", ""},
        {"DEjA", Plain, "J", "J", "A"},
        {"FjORD", Plain, "", "", "ORD"},
        {"BjORN", Plain, "", "", "ORN"},
        {"HALLELUjAH", Plain, "", "", "AH"},
        {"SONjA", Plain, "", "", "A"},
        {"ROjEWSKI", Plain, "J", "", "EWSKI"},
        {"ABjTO", Plain, "", "", "TO"},   // silent before T ...
        {"ABjTA", Plain, "J", "J", "TA"}, // ... unless an A follows
        {"HAjJ", Plain, "J", "J", ""},
        {"HAjJ", VowelsExact, "J", "J", ""},
    });
}

TEST(Metaphone3GToN, SpanishJ)
{
    // Position and word ending matter here. jUAN at the start gives A, but after SAN and a blank
    // it adds nothing. jORGE as the whole word is encoded in one go: five letters passed, JRJ and
    // HRH. One more letter, as in jORGES, drops it to a single J and H with RGES still to come.
    expectSteps({
        {"jUAN", Plain, "A", "A", "AN"},
        {"jUAN", Vowels, "A", "A", "UAN"},
        {"jOAQUIN", Plain, "A", "A", "AQUIN"},
        {"SAN jUAN", Plain, "", "", "AN"}, // JUAN later in the word adds nothing
        {"jOSE", Plain, "H", "H", "SE"},
        {"jOSEPH", Plain, "J", "A", "SEPH"}, // no final OSE
        {"jIMENEZ", Plain, "H", "H", "MENEZ"},
        {"jIMERSON", Plain, "J", "J", "MERSON"},
        {"MEjIA", Plain, "H", "H", "A"},
        {"TEjADA", Plain, "H", "H", "DA"}, // a five-letter group
        {"ALEjANDRO", Plain, "H", "H", "NDRO"},
        {"SAN j", Plain, "H", "H", ""}, // a final J can be Spanish only after SAN
        {"ROjO", Plain, "H", "H", ""},
        {"TOjO", Plain, "J", "J", "O"},
        {"BANjO", Plain, "J", "J", "O"},
        {"jORGE", Plain, "JRJ", "HRH", ""},
        {"jORGE", Vowels, "JARJ", "HARHA", ""},
        {"SAN jORGE", Plain, "H", "H", "RGE"},
        {"jORGES", Plain, "J", "H", "RGES"},
        {"jULIO", Plain, "J", "H", "LIO"},
        {"jESUS", Vowels, "J", "H", "ESUS"},
        {"jORGENSEN", Plain, "J", "A", "RGENSEN"}, // JORGEN: left to the initial J
    });
}

TEST(Metaphone3GToN, KAndN)
{
    // A step may speak for the letter after it. PRInCE and DEnSE give NTS and pass the C or S,
    // leaving E, while PRInCESS gives a plain N and keeps its C. PENkNIFE passes the N without
    // adding anything, but DOORkNOB leaves it. OnENESS and ONEnESS mark the two Ns of one word, of
    // which only the first is heard.
    expectSteps({
        {"kNOW", Plain, "", "", "NOW"},
        {"kNACK", Plain, "", "", "NACK"},
        {"kN", Plain, "", "", "N"},
        {"kNESSET", Plain, "K", "K", "NESSET"},
        {"kNIEVEL", Plain, "K", "K", "NIEVEL"},
        {"kNISH", Plain, "K", "K", "NISH"},
        {"PENkNIFE", Plain, "", "", "IFE"}, // the N after the K is passed over
        {"BANkNOTE", Plain, "K", "K", "NOTE"},
        {"DOORkNOB", Plain, "", "", "NOB"},
        {"BOOkKEEPER", Plain, "K", "K", "EEPER"},
        {"IRAkQI", Plain, "K", "K", "I"},
        {"PRInCE", Plain, "NTS", "NTS", "E"},
        {"DEnSE", Plain, "NTS", "NTS", "E"},
        {"FAnCY", Plain, "NTS", "NTS", "Y"},
        {"DAnCES", Plain, "NTS", "NTS", "ES"},
        {"PRInCESS", Plain, "N", "N", "CESS"},
        {"AnNA", Plain, "N", "N", "A"},
        {"OnENESS", Plain, "N", "N", "ENESS"},
        {"ONEnESS", Plain, "", "", "ESS"},
        {"MOnSIEUR", Plain, "", "", "SIEUR"},
    });
}

TEST(Metaphone3GToN, L)
{
    // Besides dropping or keeping the L, a step may take its neighbour along. WOUlD gives T, or D
    // with Exact, and passes the D, so no second letter follows. RENAUlT passes its T in silence
    // where ASSAUlT keeps it. A double L is passed as one, and WIlELY even takes the E and the
    // second L, leaving Y.
    expectSteps({
        {"WAlK", Plain, "", "", "K"},
        {"HAlF", Plain, "", "", "F"},
        {"SOlDER", Plain, "", "", "DER"},
        {"POlK", Plain, "", "", "K"}, // the POLKA window runs past the end
        {"POlKA", Plain, "L", "L", "KA"},
        {"SAlVER", Plain, "L", "L", "VER"},
        {"BAlKAN", Plain, "L", "L", "KAN"},
        {"CAlM", Plain, "", "", "M"},
        {"AlMS", Plain, "", "", "MS"},
        {"LINCOlN", Plain, "", "", "N"},
        {"PAlMER", Plain, "L", "L", "MER"},
        {"PSAlMA", Plain, "L", "L", "MA"}, // an A after the M keeps the L
        {"FIlM", Plain, "L", "L", "M"},
        {"COlONEL", Plain, "R", "R", "NEL"},
        {"COLONEl", Plain, "L", "L", ""},
        {"RENAUlT", Plain, "", "", ""},
        {"ASSAUlT", Plain, "L", "L", "T"},
        {"AUTEUIl", Plain, "", "", ""},
        {"ROUlX", Plain, "", "", ""},
        {"WOUlD", Plain, "T", "T", ""},
        {"WOUlD", Exact, "D", "D", ""},
        {"SHOUlDER", Plain, "L", "L", "DER"},
        {"WIlELY", Plain, "L", "L", "Y"},
        {"TORTIlLA", Plain, "", "", "A"},
        {"ROBIlLARD", Plain, "", "", "ARD"},
        {"MERVEIlLE", Plain, "", "", "E"},
        {"GUIlLOTINE", Plain, "L", "L", "OTINE"},
        {"GUIlL", Plain, "L", "L", ""},
        {"VIlLA", Plain, "L", "L", "A"},
        {"CABRIlLO", Plain, "L", "L", "O"},
        {"lLAMA", Plain, "L", "L", "AMA"},
        {"BElL", Plain, "L", "L", ""},
    });
}

TEST(Metaphone3GToN, LWithVowels)
{
    // The vowel can go before or after the L. TABlE gives AL and leaves the E, while SETTlEMENT
    // gives LA and has passed its E, leaving MENT. ISlE and HOlE give L alone. In Plain no A is
    // written, as the second TABlE row shows.
    expectSteps({
        {"TABlE", Vowels, "AL", "AL", "E"}, // syllabic: the E is left to the E rules
        {"TABlE", Plain, "L", "L", "E"},
        {"BATTlEMENT", Vowels, "AL", "AL", "EMENT"},
        {"TABlELAND", Vowels, "AL", "AL", "AND"},   // an L after the E goes too
        {"SETTlEMENT", Vowels, "LA", "LA", "MENT"}, // no listed LEMENT word
        {"RIEDl", Vowels, "AL", "AL", ""},
        {"RIEDl", Plain, "L", "L", ""},
        {"EMBlEM", Vowels, "LA", "LA", "M"},
        {"TABlES", Vowels, "AL", "AL", "ES"},
        {"BOTTlED", Vowels, "AL", "AL", "ED"},
        {"AMBlER", Vowels, "LA", "LA", "R"},
        {"ISlE", Vowels, "L", "L", "E"},
        {"HOlE", Vowels, "L", "L", "E"},
    });
    // Only the syllabic L tells the E rules that a vowel went before it.
    Metaphone3 m;
    // The last three fields are empty because runStep doesn't read them. One encoder serves all
    // three calls, so the two false results also depend on run clearing the flag that TABlE has
    // set.
    EXPECT_TRUE(runStep({"TABlE", Vowels, "", "", ""}, m).alInserted);
    EXPECT_FALSE(runStep({"RIEDl", Vowels, "", "", ""}, m).alInserted);
    EXPECT_FALSE(runStep({"SETTlEMENT", Vowels, "", "", ""}, m).alInserted);
}

TEST(Metaphone3GToN, M)
{
    // mR and mRS are spelled out only as whole words: mRX gives a bare M and leaves RX. mCKAY
    // passes the K as well, so MK isn't followed by another K. For MB and MN the rest tells
    // whether the second letter is silent: CLImBING leaves ING but TImBER leaves BER, and DAmNING
    // leaves ING but AUTUmNAL leaves NAL.
    expectSteps({
        {"mNEMONIC", Plain, "", "", "NEMONIC"},
        {"mR", Plain, "MSTR", "MSTR", ""},
        {"mR", Vowels, "MASTAR", "MASTAR", ""},
        {"mRS", Plain, "MSS", "MSS", ""},
        {"mRS", Vowels, "MASAS", "MASAS", ""},
        {"mRX", Plain, "M", "M", "RX"},
        {"mCGEORGE", Plain, "MK", "MK", "GEORGE"},
        {"mCKAY", Plain, "MK", "MK", "AY"},
        {"mCDONALD", Plain, "MK", "MK", "DONALD"},
        {"mC", Plain, "MK", "MK", ""},
        {"mCG", Plain, "MK", "MK", ""},
        {"mACINTOSH", Plain, "MK", "MK", "INTOSH"},
        {"mACINTOSH", Vowels, "MAK", "MAK", "INTOSH"},
        {"mACE", Plain, "M", "M", "ACE"},
        {"COmPTROLLER", Plain, "N", "N", "TROLLER"},
        {"ACCOmPT", Plain, "N", "N", "T"},
        {"DUmB", Plain, "M", "M", ""},
        {"DAmN", Plain, "M", "M", ""},
        {"THUmBS", Plain, "M", "M", "S"},
        {"NUmBER", Plain, "M", "M", "BER"},
        {"LAmBERT", Plain, "M", "M", "BERT"},
        {"DUmBO", Plain, "M", "M", "BO"},
        {"DUmBASS", Plain, "M", "M", "ASS"},
        {"TOmBAL", Plain, "M", "M", "BAL"},
        {"CLImBING", Plain, "M", "M", "ING"},
        {"LImBS", Plain, "M", "M", "S"},
        {"PLUmBER", Plain, "M", "M", "ER"},
        {"CLImBED", Plain, "M", "M", "ED"},
        {"AmBER", Plain, "M", "M", "BER"},
        {"TImBER", Plain, "M", "M", "BER"},
        {"CUCUmBER", Plain, "M", "M", "BER"},
        {"FLAmBING", Plain, "M", "M", "BING"}, // a silent B, but FLAM keeps it
        {"BUNCOmBE", Plain, "M", "M", "E"},
        {"HYmN", Plain, "M", "M", ""},
        {"AUTUmN", Plain, "M", "M", ""},
        {"AUTUmNAL", Plain, "M", "M", "NAL"},
        {"DAmNING", Plain, "M", "M", "ING"},
        {"CONDEmNED", Plain, "M", "M", "ED"},
        {"SUmMER", Plain, "M", "M", "ER"},
    });
}

// Every letter step moves forward, whatever the text: random words over the letters the rules
// look at, blanks, a few Latin-1 vowels, lone surrogates and lower-case letters.
TEST(Metaphone3GToN, StepsAlwaysMoveForward)
{
    // G, H, J, K, L, M and N appear twice in upper case, which makes the letters under test more
    // frequent in the random words.
    static const char16_t alphabet[] = u"AEIOUYBCDGHJKLMNRSTWXZ GHJKLMN\u00C0\u00D1gh";
    const std::u16string letters = std::u16string(alphabet) + char16_t(0xD800) + char16_t(0xDC00);
    // The standard fixes the sequence of mt19937 for a given seed, and the code uses plain
    // remainders instead of the library's distributions, whose results may differ between
    // implementations. A failing word therefore turns up again on each run.
    std::mt19937 random(20240601);
    Metaphone3 m;
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 1 to 12, so rules that look several letters ahead or back often meet
        // the edge of the word.
        const int length = 1 + int(random() % 12);
        QString word;
        for (int i = 0; i < length; ++i)
            word.append(QChar(letters[random() % letters.size()]));
        m.encodeVowels = random() & 1;
        m.encodeExact = random() & 2;
        // Each matching letter is tried on its own, with fresh keys, even one that a step before
        // it would have passed over. The rules thus also meet positions that a run through the
        // whole word might not stop at.
        for (int pos = 0; pos < length; ++pos) {
            // Other letters have no case in run and would be recorded as failures. The lower-case
            // g and h are skipped too, and serve only as neighbours.
            if (!QStringLiteral("GHJKLMN").contains(word[pos]))
                continue;
            m.word = word;
            const Outcome out = Metaphone3Probe::run(m, pos);
            // A step that left current where it was would keep a loop over the word from ever
            // ending.
            ASSERT_GT(out.current, pos) << word.toStdString();
            // No step passes more than five letters (the J of a final JORGE).
            ASSERT_LE(out.current, pos + 5) << word.toStdString();
            // Pointers avoid copying the two strings, as an initializer list can't hold
            // references.
            for (const std::string *key : {&out.primary, &out.alternate}) {
                // Only A to Z and the digit 0 may reach a key. A blank, a lower-case letter or an
                // accented one copied straight from the word would fail here, the last because its
                // UTF-8 bytes lie outside both ranges.
                for (char ch : *key)
                    ASSERT_TRUE((ch >= 'A' && ch <= 'Z') || ch == '0') << word.toStdString();
            }
        }
    }
}

} // namespace
