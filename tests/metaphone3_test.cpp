/*
 * Holds the encoder to its expected keys from three sides: tables of whole words, direct calls of
 * single helpers, and random text. The word tables go through expectKeys, where one encoder runs
 * from row to row, so state left over from one word would spoil the key of a later one. The helper
 * tests use a probe that fills in the word, its length and its last index itself, since encode()
 * is not called there. The random test expects no particular key; it checks rules that must hold
 * for whatever text comes in, each time with a new encoder.
 */
#include "Metaphone3.h"
#include "metaphone3_keys.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <limits>
#include <vector>

// White-box access to the encoder's helpers.
struct Metaphone3Probe
{
    // Open to the tests, so that one can switch encodeExact between two calls on the same drafts.
    Metaphone3 m;

    // Prepares the word for helpers that are called without encode(). The key drafts are left as a
    // new encoder has them, so a test starts from empty keys.
    explicit Metaphone3Probe(const QString &word)
    {
        m.word = word;
        m.length = word.size();
        // Index of the final letter, which becomes -1 for the empty word that StartsWithSchSwJOrW
        // passes in.
        m.last = m.length - 1;
    }
    void add(const char *fragment) { m.add(fragment); }
    std::string primary() const { return keyText(m.primaryDraft); }
    std::string alternate() const { return keyText(m.alternateDraft); }
    // Turns a draft into text for comparison. The limit handed to copyTo is the draft's own size,
    // so the helper tests see the whole draft, whatever maxKeyLength is.
    static std::string keyText(const KeyDraft &key)
    {
        QString text;
        key.copyTo(text, key.size());
        return text.toStdString();
    }
    void addWithAlternate(const char *main, const char *alt) { m.addWithAlternate(main, alt); }
    // Which of the two fragments is added depends on m.encodeExact at the moment of the call: the
    // first when it is set, the second when it is not.
    void addExactApprox(const char *exact, const char *approx) { m.addExactApprox(exact, approx); }
    bool isVowelAt(int pos) const { return m.isVowelAt(pos); }
    bool startsWithSchSwJOrW() const { return m.startsWithSchSwJOrW(); }
    int skipVowels(int pos) const { return m.skipVowels(pos); }
    // Static, because the answer depends on the two arguments alone and needs no encoder set up
    // with a word.
    static bool isInflectedFormOf(const QString &text, const char *stem)
    {
        return Metaphone3::isInflectedFormOf(text, stem);
    }
};

namespace {

// Each word in the four modes: plain, with vowels, exact, with vowels and exact.

TEST(Metaphone3Words, CoreAndVowels)
{
    expectKeys({
        {"", Plain, "/"},
        {"", Vowels, "/"},
        {"", Exact, "/"},
        {"", VowelsExact, "/"},
        {"12 .,-", Plain, "/"},
        {"12 .,-", Vowels, "/"},
        {"12 .,-", Exact, "/"},
        {"12 .,-", VowelsExact, "/"},
        {"abc", Plain, "/"},
        {"abc", Vowels, "/"},
        {"abc", Exact, "/"},
        {"abc", VowelsExact, "/"},
        {"\u00C7A", Plain, "S/"},
        {"\u00C7A", Vowels, "SA/"},
        {"\u00C7A", Exact, "S/"},
        {"\u00C7A", VowelsExact, "SA/"},
        {"\u00D1O", Plain, "N/"},
        {"\u00D1O", Vowels, "NA/"},
        {"\u00D1O", Exact, "N/"},
        {"\u00D1O", VowelsExact, "NA/"},
        {"\u00D0A\u00DE\u00DF", Plain, "00S/"},
        {"\u00D0A\u00DE\u00DF", Vowels, "0A0S/"},
        {"\u00D0A\u00DE\u00DF", Exact, "00S/"},
        {"\u00D0A\u00DE\u00DF", VowelsExact, "0A0S/"},
        {"\u008A\u008E", Plain, "XS/"},
        {"\u008A\u008E", Vowels, "XS/"},
        {"\u008A\u008E", Exact, "XS/"},
        {"\u008A\u008E", VowelsExact, "XS/"},
        {"\u0160\u017D", Plain, "/"},
        {"\u0160\u017D", Vowels, "/"},
        {"\u0160\u017D", Exact, "/"},
        {"\u0160\u017D", VowelsExact, "/"},
        {"\u008CB", Plain, "AP/"},
        {"\u008CB", Vowels, "AP/"},
        {"\u008CB", Exact, "AB/"},
        {"\u008CB", VowelsExact, "AB/"},
        {"\u0152B", Plain, "P/"},
        {"\u0152B", Vowels, "P/"},
        {"\u0152B", Exact, "B/"},
        {"\u0152B", VowelsExact, "B/"},
        {"\u00C9CU", Plain, "AK/"},
        {"\u00C9CU", Vowels, "AKA/"},
        {"\u00C9CU", Exact, "AK/"},
        {"\u00C9CU", VowelsExact, "AKA/"},
        {"AUTO", Plain, "AT/"},
        {"AUTO", Vowels, "ATA/"},
        {"AUTO", Exact, "AT/"},
        {"AUTO", VowelsExact, "ATA/"},
        {"YACHT", Plain, "AT/"},
        {"YACHT", Vowels, "AT/"},
        {"YACHT", Exact, "AT/"},
        {"YACHT", VowelsExact, "AT/"},
        {"IRON", Plain, "ARN/"},
        {"IRON", Vowels, "ARN/"},
        {"IRON", Exact, "ARN/"},
        {"IRON", VowelsExact, "ARN/"},
        {"IRONIC", Plain, "ARNK/"},
        {"IRONIC", Vowels, "ARANAK/"},
        {"IRONIC", Exact, "ARNK/"},
        {"IRONIC", VowelsExact, "ARANAK/"},
        {"ENVIRON", Plain, "ANFRN/"},
        {"ENVIRON", Vowels, "ANFARN/"},
        {"ENVIRON", Exact, "ANVRN/"},
        {"ENVIRON", VowelsExact, "ANVARN/"},
        {"TOQUE", Plain, "TK/"},
        {"TOQUE", Vowels, "TAK/"},
        {"TOQUE", Exact, "TK/"},
        {"TOQUE", VowelsExact, "TAK/"},
        {"VOGUE", Plain, "FK/"},
        {"VOGUE", Vowels, "FAK/"},
        {"VOGUE", Exact, "VG/"},
        {"VOGUE", VowelsExact, "VAG/"},
        {"ARGUE", Plain, "ARK/"},
        {"ARGUE", Vowels, "ARKA/"},
        {"ARGUE", Exact, "ARG/"},
        {"ARGUE", VowelsExact, "ARGA/"},
    });
}

// Separates a silent E from a spoken one, which only the modes with vowels can show: CAKE gives
// KAK, CAFE gives KAFA, yet without vowels they are plain KK and KF. Where both readings are
// accepted, as in LAME, the alternate key exists only with vowels (LAM/LAMA); without them the two
// readings are the same LM and the alternate side stays empty. INGE ties the E to the G: the hard
// G keeps it (ANKA), the soft one drops it (ANJ).
TEST(Metaphone3Words, E)
{
    // The rows without vowels matter too: they check that a change to the E rules leaves the
    // consonants alone. HOUSEBOAT and CHEESEBURGER have their silent E inside a compound, where no
    // word end helps to find it, and LAMENT begins like LAME but must keep its second A.
    expectKeys({
        {"CAKE", Plain, "KK/"},
        {"CAKE", Vowels, "KAK/"},
        {"CAKE", Exact, "KK/"},
        {"CAKE", VowelsExact, "KAK/"},
        {"CAFE", Plain, "KF/"},
        {"CAFE", Vowels, "KAFA/"},
        {"CAFE", Exact, "KF/"},
        {"CAFE", VowelsExact, "KAFA/"},
        {"LAME", Plain, "LM/"},
        {"LAME", Vowels, "LAM/LAMA"},
        {"LAME", Exact, "LM/"},
        {"LAME", VowelsExact, "LAM/LAMA"},
        {"SAKE", Plain, "SK/"},
        {"SAKE", Vowels, "SAK/SAKA"},
        {"SAKE", Exact, "SK/"},
        {"SAKE", VowelsExact, "SAK/SAKA"},
        {"LAMENT", Plain, "LMNT/"},
        {"LAMENT", Vowels, "LAMANT/"},
        {"LAMENT", Exact, "LMNT/"},
        {"LAMENT", VowelsExact, "LAMANT/"},
        {"RESUMED", Plain, "RSMT/"},
        {"RESUMED", Vowels, "RASAMT/RASAMAT"},
        {"RESUMED", Exact, "RSMD/"},
        {"RESUMED", VowelsExact, "RASAMD/RASAMAD"},
        {"BLESSED", Plain, "PLST/"},
        {"BLESSED", Vowels, "PLAST/PLASAT"},
        {"BLESSED", Exact, "BLST/"},
        {"BLESSED", VowelsExact, "BLASD/BLASAD"},
        {"BLESSEDNESS", Plain, "PLSTNS/"},
        {"BLESSEDNESS", Vowels, "PLASTNAS/PLASATNAS"},
        {"BLESSEDNESS", Exact, "BLSDNS/"},
        {"BLESSEDNESS", VowelsExact, "BLASDNAS/BLASADNAS"},
        {"CAKES", Plain, "KKS/"},
        {"CAKES", Vowels, "KAKS/"},
        {"CAKES", Exact, "KKS/"},
        {"CAKES", VowelsExact, "KAKS/"},
        {"FACES", Plain, "FSS/"},
        {"FACES", Vowels, "FASAS/"},
        {"FACES", Exact, "FSS/"},
        {"FACES", VowelsExact, "FASAS/"},
        {"FADED", Plain, "FTT/"},
        {"FADED", Vowels, "FATT/"},
        {"FADED", Exact, "FDD/"},
        {"FADED", VowelsExact, "FADD/"},
        {"DATED", Plain, "TTT/"},
        {"DATED", Vowels, "TATAT/"},
        {"DATED", Exact, "DTD/"},
        {"DATED", VowelsExact, "DATAD/"},
        {"CARELESS", Plain, "KRLS/"},
        {"CARELESS", Vowels, "KARLAS/"},
        {"CARELESS", Exact, "KRLS/"},
        {"CARELESS", VowelsExact, "KARLAS/"},
        {"LIKENESS", Plain, "LKNS/"},
        {"LIKENESS", Vowels, "LAKNAS/"},
        {"LIKENESS", Exact, "LKNS/"},
        {"LIKENESS", VowelsExact, "LAKNAS/"},
        {"CICELY", Plain, "SSL/"},
        {"CICELY", Vowels, "SASALA/"},
        {"CICELY", Exact, "SSL/"},
        {"CICELY", VowelsExact, "SASALA/"},
        {"KARATE", Plain, "KRT/"},
        {"KARATE", Vowels, "KARATA/"},
        {"KARATE", Exact, "KRT/"},
        {"KARATE", VowelsExact, "KARATA/"},
        {"DOLCE", Plain, "TLX/TLS"},
        {"DOLCE", Vowels, "TALXA/TALSA"},
        {"DOLCE", Exact, "DLX/DLS"},
        {"DOLCE", VowelsExact, "DALXA/DALSA"},
        {"RENKE", Plain, "RNK/"},
        {"RENKE", Vowels, "RANKA/"},
        {"RENKE", Exact, "RNK/"},
        {"RENKE", VowelsExact, "RANKA/"},
        {"FUNKE", Plain, "FNK/"},
        {"FUNKE", Vowels, "FANK/"},
        {"FUNKE", Exact, "FNK/"},
        {"FUNKE", VowelsExact, "FANK/"},
        {"FIREMAN", Plain, "FRMN/"},
        {"FIREMAN", Vowels, "FARMAN/"},
        {"FIREMAN", Exact, "FRMN/"},
        {"FIREMAN", VowelsExact, "FARMAN/"},
        {"LINEAR", Plain, "LNR/"},
        {"LINEAR", Vowels, "LANAR/"},
        {"LINEAR", Exact, "LNR/"},
        {"LINEAR", VowelsExact, "LANAR/"},
        {"FOREWOOD", Plain, "FRT/"},
        {"FOREWOOD", Vowels, "FARAT/"},
        {"FOREWOOD", Exact, "FRD/"},
        {"FOREWOOD", VowelsExact, "FARAD/"},
        {"FRED", Plain, "FRT/"},
        {"FRED", Vowels, "FRAT/"},
        {"FRED", Exact, "FRD/"},
        {"FRED", VowelsExact, "FRAD/"},
        {"DIOCLES", Plain, "TKLS/"},
        {"DIOCLES", Vowels, "TAKLAS/"},
        {"DIOCLES", Exact, "DKLS/"},
        {"DIOCLES", VowelsExact, "DAKLAS/"},
        {"FLORES", Plain, "FLRS/"},
        {"FLORES", Vowels, "FLARAS/"},
        {"FLORES", Exact, "FLRS/"},
        {"FLORES", VowelsExact, "FLARAS/"},
        {"INGE", Plain, "ANK/ANJ"},
        {"INGE", Vowels, "ANKA/ANJ"},
        {"INGE", Exact, "ANG/ANJ"},
        {"INGE", VowelsExact, "ANGA/ANJ"},
        {"APOSTROPHE", Plain, "APSTRF/"},
        {"APOSTROPHE", Vowels, "APASTRAFA/"},
        {"APOSTROPHE", Exact, "APSTRF/"},
        {"APOSTROPHE", VowelsExact, "APASTRAFA/"},
        {"HOUSEBOAT", Plain, "HSPT/"},
        {"HOUSEBOAT", Vowels, "HASPAT/"},
        {"HOUSEBOAT", Exact, "HSBT/"},
        {"HOUSEBOAT", VowelsExact, "HASBAT/"},
        {"CHEESEBURGER", Plain, "XSPRKR/XSPRJR"},
        {"CHEESEBURGER", Vowels, "XASPARKAR/XASPARJAR"},
        {"CHEESEBURGER", Exact, "XSBRGR/XSBRJR"},
        {"CHEESEBURGER", VowelsExact, "XASBARGAR/XASBARJAR"},
        {"HERNANDES", Plain, "HRNNTS/"},
        {"HERNANDES", Vowels, "HARNANTAS/"},
        {"HERNANDES", Exact, "HRNNDS/"},
        {"HERNANDES", VowelsExact, "HARNANDAS/"},
    });
}

// Exact mode keeps B apart from P and D apart from T, so RABBI goes from RP to RB and ADD from AT
// to AD. The change touches only the sound it belongs to: in SOLDIER the primary SLJR stays as it
// is and just the alternate moves from SLTR to SLDR. PASSED ends in T even in exact mode, because
// the D after SS is spoken as T.
TEST(Metaphone3Words, BDAndF)
{
    // DEBT, DOUBT and SUBPOENA lose one of two neighbouring consonants, RABBI, ADD and OFF write a
    // doubled letter once, and EDGE against EDGAR shows that the letter after DG decides between J
    // and two separate sounds.
    expectKeys({
        {"DEBT", Plain, "TT/"},          {"DEBT", Vowels, "TAT/"},
        {"DEBT", Exact, "DT/"},          {"DEBT", VowelsExact, "DAT/"},
        {"DOUBT", Plain, "TT/"},         {"DOUBT", Vowels, "TAT/"},
        {"DOUBT", Exact, "DT/"},         {"DOUBT", VowelsExact, "DAT/"},
        {"RABBI", Plain, "RP/"},         {"RABBI", Vowels, "RAPA/"},
        {"RABBI", Exact, "RB/"},         {"RABBI", VowelsExact, "RABA/"},
        {"SUBPOENA", Plain, "SPN/"},     {"SUBPOENA", Vowels, "SAPANA/"},
        {"SUBPOENA", Exact, "SBN/"},     {"SUBPOENA", VowelsExact, "SABANA/"},
        {"EDGE", Plain, "AJ/"},          {"EDGE", Vowels, "AJ/"},
        {"EDGE", Exact, "AJ/"},          {"EDGE", VowelsExact, "AJ/"},
        {"EDGAR", Plain, "ATKR/"},       {"EDGAR", Vowels, "ATKAR/"},
        {"EDGAR", Exact, "ADGR/"},       {"EDGAR", VowelsExact, "ADGAR/"},
        {"BREADTH", Plain, "PRT0/"},     {"BREADTH", Vowels, "PRAT0/"},
        {"BREADTH", Exact, "BRD0/"},     {"BREADTH", VowelsExact, "BRAD0/"},
        {"ADD", Plain, "AT/"},           {"ADD", Vowels, "AT/"},
        {"ADD", Exact, "AD/"},           {"ADD", VowelsExact, "AD/"},
        {"SOLDIER", Plain, "SLJR/SLTR"}, {"SOLDIER", Vowels, "SALJAR/SALTAR"},
        {"SOLDIER", Exact, "SLJR/SLDR"}, {"SOLDIER", VowelsExact, "SALJAR/SALDAR"},
        {"ARDUOUS", Plain, "ARJS/ARTS"}, {"ARDUOUS", Vowels, "ARJAS/ARTAS"},
        {"ARDUOUS", Exact, "ARJS/ARDS"}, {"ARDUOUS", VowelsExact, "ARJAS/ARDAS"},
        {"PERNOD", Plain, "PRN/"},       {"PERNOD", Vowels, "PARNA/"},
        {"PERNOD", Exact, "PRN/"},       {"PERNOD", VowelsExact, "PARNA/"},
        {"PASSED", Plain, "PST/"},       {"PASSED", Vowels, "PAST/"},
        {"PASSED", Exact, "PST/"},       {"PASSED", VowelsExact, "PAST/"},
        {"OFTEN", Plain, "AFN/AFTN"},    {"OFTEN", Vowels, "AFAN/AFTAN"},
        {"OFTEN", Exact, "AFN/AFTN"},    {"OFTEN", VowelsExact, "AFAN/AFTAN"},
        {"OFF", Plain, "AF/"},           {"OFF", Vowels, "AF/"},
        {"OFF", Exact, "AF/"},           {"OFF", VowelsExact, "AF/"},
    });
}

// C can come out as K, S, X, KS or nothing, and the neighbours decide. The double C alone has four
// results here: FLACCID gives S, SOCCER gives K, ACCEPT gives KS and BOCCI gives X. The order of
// the two sides is part of the expectation: MARCIA has X first and S second, GRACIA the reverse.
// Swapping two rules or moving a name from one list to another can therefore break a row although
// the same sounds are still found.
TEST(Metaphone3Words, C)
{
    // In BACKGAMMON the letters CKG leave a single K, in exact mode too. HERBACEOUS differs in two
    // places between its keys: the alternate drops the H, so that its first vowel opens the key as
    // A, and also has S for X, giving HRPXS and ARPSS.
    expectKeys({
        {"CTENOID", Plain, "TNT/"},
        {"CTENOID", Vowels, "TANAT/"},
        {"CTENOID", Exact, "TND/"},
        {"CTENOID", VowelsExact, "TANAD/"},
        {"CAESAR", Plain, "SSR/"},
        {"CAESAR", Vowels, "SASAR/"},
        {"CAESAR", Exact, "SSR/"},
        {"CAESAR", VowelsExact, "SASAR/"},
        {"FACADE", Plain, "FST/"},
        {"FACADE", Vowels, "FASAT/"},
        {"FACADE", Exact, "FSD/"},
        {"FACADE", VowelsExact, "FASAD/"},
        {"COEL", Plain, "SL/"},
        {"COEL", Vowels, "SAL/"},
        {"COEL", Exact, "SL/"},
        {"COEL", VowelsExact, "SAL/"},
        {"FRANCOIS", Plain, "FRNS/"},
        {"FRANCOIS", Vowels, "FRANSA/"},
        {"FRANCOIS", Exact, "FRNS/"},
        {"FRANCOIS", VowelsExact, "FRANSA/"},
        {"FOCACCIA", Plain, "FKX/FKS"},
        {"FOCACCIA", Vowels, "FAKAXA/FAKASA"},
        {"FOCACCIA", Exact, "FKX/FKS"},
        {"FOCACCIA", VowelsExact, "FAKAXA/FAKASA"},
        {"FLACCID", Plain, "FLST/"},
        {"FLACCID", Vowels, "FLASAT/"},
        {"FLACCID", Exact, "FLSD/"},
        {"FLACCID", VowelsExact, "FLASAD/"},
        {"SOCCER", Plain, "SKR/"},
        {"SOCCER", Vowels, "SAKAR/"},
        {"SOCCER", Exact, "SKR/"},
        {"SOCCER", VowelsExact, "SAKAR/"},
        {"ACCEPT", Plain, "AKSPT/"},
        {"ACCEPT", Vowels, "AKSAPT/"},
        {"ACCEPT", Exact, "AKSPT/"},
        {"ACCEPT", VowelsExact, "AKSAPT/"},
        {"CAPPUCCINO", Plain, "KPXN/"},
        {"CAPPUCCINO", Vowels, "KAPAXANA/"},
        {"CAPPUCCINO", Exact, "KPXN/"},
        {"CAPPUCCINO", VowelsExact, "KAPAXANA/"},
        {"BOCCI", Plain, "PX/"},
        {"BOCCI", Vowels, "PAXA/"},
        {"BOCCI", Exact, "BX/"},
        {"BOCCI", VowelsExact, "BAXA/"},
        {"MCCOY", Plain, "MK/"},
        {"MCCOY", Vowels, "MAKA/"},
        {"MCCOY", Exact, "MK/"},
        {"MCCOY", VowelsExact, "MAKA/"},
        {"LUCKY", Plain, "LK/"},
        {"LUCKY", Vowels, "LAKA/"},
        {"LUCKY", Exact, "LK/"},
        {"LUCKY", VowelsExact, "LAKA/"},
        {"BACKGAMMON", Plain, "PKMN/"},
        {"BACKGAMMON", Vowels, "PAKAMAN/"},
        {"BACKGAMMON", Exact, "BKMN/"},
        {"BACKGAMMON", VowelsExact, "BAKAMAN/"},
        {"ROCKCLIFFE", Plain, "RKLF/"},
        {"ROCKCLIFFE", Vowels, "RAKLAF/"},
        {"ROCKCLIFFE", Exact, "RKLF/"},
        {"ROCKCLIFFE", VowelsExact, "RAKLAF/"},
        {"PANACEA", Plain, "PNS/"},
        {"PANACEA", Vowels, "PANASA/"},
        {"PANACEA", Exact, "PNS/"},
        {"PANACEA", VowelsExact, "PANASA/"},
        {"OCEAN", Plain, "AXN/ASN"},
        {"OCEAN", Vowels, "AXAN/ASAN"},
        {"OCEAN", Exact, "AXN/ASN"},
        {"OCEAN", VowelsExact, "AXAN/ASAN"},
        {"CELLO", Plain, "XL/SL"},
        {"CELLO", Vowels, "XALA/SALA"},
        {"CELLO", Exact, "XL/SL"},
        {"CELLO", VowelsExact, "XALA/SALA"},
        {"SPECIAL", Plain, "SPXL/SPSL"},
        {"SPECIAL", Vowels, "SPAXAL/SPASAL"},
        {"SPECIAL", Exact, "SPXL/SPSL"},
        {"SPECIAL", VowelsExact, "SPAXAL/SPASAL"},
        {"SOCIETY", Plain, "SST/SXT"},
        {"SOCIETY", Vowels, "SASATA/SAXATA"},
        {"SOCIETY", Exact, "SST/SXT"},
        {"SOCIETY", VowelsExact, "SASATA/SAXATA"},
        {"MARCIA", Plain, "MRX/MRS"},
        {"MARCIA", Vowels, "MARXA/MARSA"},
        {"MARCIA", Exact, "MRX/MRS"},
        {"MARCIA", VowelsExact, "MARXA/MARSA"},
        {"COERCION", Plain, "KRJN/"},
        {"COERCION", Vowels, "KARJAN/"},
        {"COERCION", Exact, "KRJN/"},
        {"COERCION", VowelsExact, "KARJAN/"},
        {"CONNECTICUT", Plain, "KNTKT/"},
        {"CONNECTICUT", Vowels, "KANATAKAT/"},
        {"CONNECTICUT", Exact, "KNTKT/"},
        {"CONNECTICUT", VowelsExact, "KANATAKAT/"},
        {"TUCSON", Plain, "TSN/"},
        {"TUCSON", Vowels, "TASAN/"},
        {"TUCSON", Exact, "TSN/"},
        {"TUCSON", VowelsExact, "TASAN/"},
        {"CZAR", Plain, "SR/"},
        {"CZAR", Vowels, "SAR/"},
        {"CZAR", Exact, "SR/"},
        {"CZAR", VowelsExact, "SAR/"},
        {"ECZEMA", Plain, "AKSM/"},
        {"ECZEMA", Vowels, "AKSAMA/"},
        {"ECZEMA", Exact, "AKSM/"},
        {"ECZEMA", VowelsExact, "AKSAMA/"},
        {"LUKACS", Plain, "LKX/"},
        {"LUKACS", Vowels, "LAKAX/"},
        {"LUKACS", Exact, "LKX/"},
        {"LUKACS", VowelsExact, "LAKAX/"},
        {"ISAACS", Plain, "ASKS/"},
        {"ISAACS", Vowels, "ASAKS/"},
        {"ISAACS", Exact, "ASKS/"},
        {"ISAACS", VowelsExact, "ASAKS/"},
        {"MAC", Plain, "MK/"},
        {"MAC", Vowels, "MAK/"},
        {"MAC", Exact, "MK/"},
        {"MAC", VowelsExact, "MAK/"},
        {"BOBRICKI", Plain, "PPRK/PPRSK"},
        {"BOBRICKI", Vowels, "PAPRAKA/PAPRASKA"},
        {"BOBRICKI", Exact, "BBRK/BBRSK"},
        {"BOBRICKI", VowelsExact, "BABRAKA/BABRASKA"},
        {"GRACIA", Plain, "KRS/KRX"},
        {"GRACIA", Vowels, "KRASA/KRAXA"},
        {"GRACIA", Exact, "GRS/GRX"},
        {"GRACIA", VowelsExact, "GRASA/GRAXA"},
        {"HERBACEOUS", Plain, "HRPXS/ARPSS"},
        {"HERBACEOUS", Vowels, "HARPAXAS/ARPASAS"},
        {"HERBACEOUS", Exact, "HRBXS/ARBSS"},
        {"HERBACEOUS", VowelsExact, "HARBAXAS/ARBASAS"},
        {"KOVACS", Plain, "KFKS/KFX"},
        {"KOVACS", Vowels, "KAFAKS/KAFAX"},
        {"KOVACS", Exact, "KVKS/KVX"},
        {"KOVACS", VowelsExact, "KAVAKS/KAVAX"},
    });
}

// CH can be X, K, H or silent: MUCH gives MX, MICHAEL gives MKL, CHAIM gives HM and DRACHM gives
// TRM. Many rows pair words that look alike but fall to different rules, such as DRACHM and
// DRACHMA, ARCHER and ARCHITECT, STARCHY and MARCHY. When a rule is widened, the partner of the
// word it was meant for is the row to watch.
TEST(Metaphone3Words, CH)
{
    // CHURCH traces how each CH is judged on its own: the first gives X to both keys, the second
    // gives X to the primary and K to the alternate, hence XRX/XRK. LOCH and KOCH have the same
    // two readings in opposite order.
    expectKeys({
        {"CH", Plain, "X/"},
        {"CH", Vowels, "X/"},
        {"CH", Exact, "X/"},
        {"CH", VowelsExact, "X/"},
        {"CHURCH", Plain, "XRX/XRK"},
        {"CHURCH", Vowels, "XARX/XARK"},
        {"CHURCH", Exact, "XRX/XRK"},
        {"CHURCH", VowelsExact, "XARX/XARK"},
        {"RACHAEL", Plain, "RXL/"},
        {"RACHAEL", Vowels, "RAXAL/"},
        {"RACHAEL", Exact, "RXL/"},
        {"RACHAEL", VowelsExact, "RAXAL/"},
        {"MICHAEL", Plain, "MKL/"},
        {"MICHAEL", Vowels, "MAKAL/"},
        {"MICHAEL", Exact, "MKL/"},
        {"MICHAEL", VowelsExact, "MAKAL/"},
        {"CHAIM", Plain, "HM/"},
        {"CHAIM", Vowels, "HAM/"},
        {"CHAIM", Exact, "HM/"},
        {"CHAIM", VowelsExact, "HAM/"},
        {"DRACHM", Plain, "TRM/"},
        {"DRACHM", Vowels, "TRAM/"},
        {"DRACHM", Exact, "DRM/"},
        {"DRACHM", VowelsExact, "DRAM/"},
        {"DRACHMA", Plain, "TRKM/TRXM"},
        {"DRACHMA", Vowels, "TRAKMA/TRAXMA"},
        {"DRACHMA", Exact, "DRKM/DRXM"},
        {"DRACHMA", VowelsExact, "DRAKMA/DRAXMA"},
        {"ARCHITECT", Plain, "ARKTKT/ARXTKT"},
        {"ARCHITECT", Vowels, "ARKATAKT/ARXATAKT"},
        {"ARCHITECT", Exact, "ARKTKT/ARXTKT"},
        {"ARCHITECT", VowelsExact, "ARKATAKT/ARXATAKT"},
        {"MONARCH", Plain, "MNRK/MNRX"},
        {"MONARCH", Vowels, "MANARK/MANARX"},
        {"MONARCH", Exact, "MNRK/MNRX"},
        {"MONARCH", VowelsExact, "MANARK/MANARX"},
        {"ARCHER", Plain, "ARXR/"},
        {"ARCHER", Vowels, "ARXAR/"},
        {"ARCHER", Exact, "ARXR/"},
        {"ARCHER", VowelsExact, "ARXAR/"},
        {"MARCH", Plain, "MRX/"},
        {"MARCH", Vowels, "MARX/"},
        {"MARCH", Exact, "MRX/"},
        {"MARCH", VowelsExact, "MARX/"},
        {"MARCHESE", Plain, "MRKS/MRXS"},
        {"MARCHESE", Vowels, "MARKAS/MARXAS"},
        {"MARCHESE", Exact, "MRKS/MRXS"},
        {"MARCHESE", VowelsExact, "MARKAS/MARXAS"},
        {"MUCH", Plain, "MX/"},
        {"MUCH", Vowels, "MAX/"},
        {"MUCH", Exact, "MX/"},
        {"MUCH", VowelsExact, "MAX/"},
        {"COACH", Plain, "KX/"},
        {"COACH", Vowels, "KAX/"},
        {"COACH", Exact, "KX/"},
        {"COACH", VowelsExact, "KAX/"},
        {"MACHO", Plain, "MX/"},
        {"MACHO", Vowels, "MAXA/"},
        {"MACHO", Exact, "MX/"},
        {"MACHO", VowelsExact, "MAXA/"},
        {"ATTACH", Plain, "ATX/"},
        {"ATTACH", Vowels, "ATAX/"},
        {"ATTACH", Exact, "ATX/"},
        {"ATTACH", VowelsExact, "ATAX/"},
        {"ACHE", Plain, "AK/AX"},
        {"ACHE", Vowels, "AK/AX"},
        {"ACHE", Exact, "AK/AX"},
        {"ACHE", VowelsExact, "AK/AX"},
        {"EARACHE", Plain, "ARK/ARX"},
        {"EARACHE", Vowels, "ARAK/ARAX"},
        {"EARACHE", Exact, "ARK/ARX"},
        {"EARACHE", VowelsExact, "ARAK/ARAX"},
        {"ECHO", Plain, "AK/AX"},
        {"ECHO", Vowels, "AKA/AXA"},
        {"ECHO", Exact, "AK/AX"},
        {"ECHO", VowelsExact, "AKA/AXA"},
        {"BACH", Plain, "PK/PX"},
        {"BACH", Vowels, "PAK/PAX"},
        {"BACH", Exact, "BK/BX"},
        {"BACH", VowelsExact, "BAK/BAX"},
        {"NACHT", Plain, "NKT/NXT"},
        {"NACHT", Vowels, "NAKT/NAXT"},
        {"NACHT", Exact, "NKT/NXT"},
        {"NACHT", VowelsExact, "NAKT/NAXT"},
        {"MACHUCA", Plain, "MXK/MKK"},
        {"MACHUCA", Vowels, "MAXAKA/MAKAKA"},
        {"MACHUCA", Exact, "MXK/MKK"},
        {"MACHUCA", VowelsExact, "MAXAKA/MAKAKA"},
        {"CHLORINE", Plain, "KLRN/"},
        {"CHLORINE", Vowels, "KLARAN/"},
        {"CHLORINE", Exact, "KLRN/"},
        {"CHLORINE", VowelsExact, "KLARAN/"},
        {"CHARACTER", Plain, "KRKTR/XRKTR"},
        {"CHARACTER", Vowels, "KARAKTAR/XARAKTAR"},
        {"CHARACTER", Exact, "KRKTR/XRKTR"},
        {"CHARACTER", VowelsExact, "KARAKTAR/XARAKTAR"},
        {"CHORE", Plain, "XR/"},
        {"CHORE", Vowels, "XAR/"},
        {"CHORE", Exact, "XR/"},
        {"CHORE", VowelsExact, "XAR/"},
        {"CROCHET", Plain, "KRX/KRK"},
        {"CROCHET", Vowels, "KRAXA/KRAKA"},
        {"CROCHET", Exact, "KRX/KRK"},
        {"CROCHET", VowelsExact, "KRAXA/KRAKA"},
        {"ORCHID", Plain, "ARKT/ARXT"},
        {"ORCHID", Vowels, "ARKAT/ARXAT"},
        {"ORCHID", Exact, "ARKD/ARXD"},
        {"ORCHID", VowelsExact, "ARKAD/ARXAD"},
        {"EPOCH", Plain, "APK/APX"},
        {"EPOCH", Vowels, "APAK/APAX"},
        {"EPOCH", Exact, "APK/APX"},
        {"EPOCH", VowelsExact, "APAK/APAX"},
        {"LOCH", Plain, "LK/LX"},
        {"LOCH", Vowels, "LAK/LAX"},
        {"LOCH", Exact, "LK/LX"},
        {"LOCH", VowelsExact, "LAK/LAX"},
        {"KOCH", Plain, "KX/KK"},
        {"KOCH", Vowels, "KAX/KAK"},
        {"KOCH", Exact, "KX/KK"},
        {"KOCH", VowelsExact, "KAX/KAK"},
        {"STARCHY", Plain, "STRX/"},
        {"STARCHY", Vowels, "STARXA/"},
        {"STARCHY", Exact, "STRX/"},
        {"STARCHY", VowelsExact, "STARXA/"},
        {"MARCHY", Plain, "MRK/MRX"},
        {"MARCHY", Vowels, "MARKA/MARXA"},
        {"MARCHY", Exact, "MRK/MRX"},
        {"MARCHY", VowelsExact, "MARKA/MARXA"},
        {"LOCHS", Plain, "LKS/LXS"},
        {"LOCHS", Vowels, "LAKS/LAXS"},
        {"LOCHS", Exact, "LKS/LXS"},
        {"LOCHS", VowelsExact, "LAKS/LAXS"},
        {"BUECHNER", Plain, "PKNR/PXNR"},
        {"BUECHNER", Vowels, "PAKNAR/PAXNAR"},
        {"BUECHNER", Exact, "BKNR/BXNR"},
        {"BUECHNER", VowelsExact, "BAKNAR/BAXNAR"},
        {"KIRCHE", Plain, "KRK/KRX"},
        {"KIRCHE", Vowels, "KARK/KARX"},
        {"KIRCHE", Exact, "KRK/KRX"},
        {"KIRCHE", VowelsExact, "KARK/KARX"},
        {"MUNICH", Plain, "MNK/MNX"},
        {"MUNICH", Vowels, "MANAK/MANAX"},
        {"MUNICH", Exact, "MNK/MNX"},
        {"MUNICH", VowelsExact, "MANAK/MANAX"},
        {"FRIEDRICH", Plain, "FRTRK/FRTRX"},
        {"FRIEDRICH", Vowels, "FRATRAK/FRATRAX"},
        {"FRIEDRICH", Exact, "FRDRK/FRDRX"},
        {"FRIEDRICH", VowelsExact, "FRADRAK/FRADRAX"},
        {"ULRICH", Plain, "ALRK/ALRX"},
        {"ULRICH", Vowels, "ALRAK/ALRAX"},
        {"ULRICH", Exact, "ALRK/ALRX"},
        {"ULRICH", VowelsExact, "ALRAK/ALRAX"},
        {"CHISM", Plain, "XSM/"},
        {"CHISM", Vowels, "XASM/"},
        {"CHISM", Exact, "XSM/"},
        {"CHISM", VowelsExact, "XASM/"},
    });
}

// The length is compared with the limit while the keys grow, and the cut to the limit comes at the
// end. A walk that stopped as soon as one key reached the limit would leave OFTEN at AF/AFT with a
// limit of 3, since the primary key is one letter behind when the alternate is full.
TEST(Metaphone3, KeyOfExactlyMaxLengthLetsTheLoopGoOn)
{
    // OFTEN: F/FT brings the alternate key to 3; the N is still encoded.
    EXPECT_EQ(encodeWith("OFTEN", Plain, 3), "AFN/AFT");
    // With 2 the alternate key passes the limit, and both cut keys are equal.
    EXPECT_EQ(encodeWith("OFTEN", Plain, 2), "AF/");
    // The uncut key is AKSPT, as the table for C has it; the limit keeps its first two letters.
    EXPECT_EQ(encodeWith("ACCEPT", Plain, 2), "AK/");
    // With vowels the whole key is FASAT. A limit of 1 is also the smallest one that the random
    // test draws.
    EXPECT_EQ(encodeWith("FACADE", Vowels, 1), "F/");
    // A limit far above any key reserves nothing for it.
    EXPECT_EQ(encodeWith("OFTEN", Plain, std::numeric_limits<int>::max()), "AFN/AFTN");
    // Six hundred letters give three hundred P, since the A between them is not encoded here. The
    // key is far longer than the usual limit of 32 in these tests and still below 1000, so it must
    // arrive whole. The P must not be merged as a doubled letter either, because an A stands
    // between each two.
    EXPECT_EQ(encodeWith(QStringLiteral("BA").repeated(300), Plain, 1000),
              std::string(300, 'P') + "/");
}

// Results are members of the encoder, so encode() has to clear them itself, even when the word has
// no letters to walk over. The words get shorter on purpose: OFTEN is one with an alternate key,
// and the empty word at the end can add nothing that would cover up a remainder.
TEST(Metaphone3, EncodingOneWordForgetsThePrevious)
{
    Metaphone3 m;
    m.encodeVowels = true;
    for (const char *word : {"OFTEN", "A", ""}) {
        // Word and length are separate inputs and have to be set together before each call, as
        // keysOf does.
        m.word = QLatin1String(word);
        m.length = m.word.size();
        m.encode();
    }
    // Both sides are checked, since a reset of the primary key alone would leave an alternate from
    // an earlier word.
    EXPECT_TRUE(m.primary.isEmpty());
    EXPECT_TRUE(m.alternate.isEmpty());
}

// An A is added to a key only if that key does not end in A already, so that a run of vowels gives
// one A. The primary and the alternate key can end differently, and the rule has to look at each
// one separately.
TEST(Metaphone3Helpers, TheARuleJudgesEachKeyAlone)
{
    Metaphone3Probe p(QStringLiteral("KA"));
    // Starts the two keys with different endings: the primary is KA, the alternate K.
    p.addWithAlternate("KA", "K");
    // The primary ends in A and stays KA, while the alternate takes the letter and becomes KA as
    // well.
    p.add("A");
    EXPECT_EQ(p.primary(), "KA");
    EXPECT_EQ(p.alternate(), "KA");
    // The rule concerns the fragment "A" alone. A longer fragment that merely begins with A is
    // added whole, so KA becomes KAAR.
    p.add("AR");
    EXPECT_EQ(p.primary(), "KAAR");

    // The same with the roles exchanged: now the primary lacks the A and the alternate has it.
    Metaphone3Probe q(QStringLiteral("K"));
    q.addWithAlternate("K", "KA");
    // An empty alternate fragment adds nothing to the alternate key; it does not stand for "same
    // as the main one". The primary goes from K to KA and the alternate remains KA.
    q.addWithAlternate("A", "");
    EXPECT_EQ(q.primary(), "KA");
    EXPECT_EQ(q.alternate(), "KA");

    // The flag is read at each call, so on one draft the first call adds D and the second T, which
    // takes the primary from KA to KADT.
    q.m.encodeExact = true;
    q.addExactApprox("D", "T");
    q.m.encodeExact = false;
    q.addExactApprox("D", "T");
    EXPECT_EQ(q.primary(), "KADT");
}

// Positions before the word and behind it count as no vowel, which lets a caller ask about a
// neighbour without checking the bounds first.
TEST(Metaphone3Helpers, VowelTestStaysInTheWord)
{
    // Five UTF-16 units, one for each position from 0 to 4, so that -1 and 5 are the nearest
    // positions outside.
    Metaphone3Probe p(QString::fromUtf16(u"Y\u00C7\u00C6\u009F\u0178"));
    EXPECT_FALSE(p.isVowelAt(-1));
    EXPECT_TRUE(p.isVowelAt(0));
    // The C with cedilla lies in the middle of the accented vowels but is a consonant.
    EXPECT_FALSE(p.isVowelAt(1));
    EXPECT_TRUE(p.isVowelAt(2));
    EXPECT_TRUE(p.isVowelAt(3));
    // Y with diaeresis counts as a vowel under the unit 9F, its Windows-1252 code, but not under
    // its Unicode number 0178.
    EXPECT_FALSE(p.isVowelAt(4));
    EXPECT_FALSE(p.isVowelAt(5));
}

// Goes through the 65536 possible code units, so a vowel table with one wrong entry or one wrong
// range end is caught, as is a lookup that keeps only the low byte of the unit.
TEST(Metaphone3Helpers, VowelsAreExactlyTheListedCodeUnits)
{
    // A second statement of the vowel set, written as plain comparisons so that it shares nothing
    // with the encoder's own test. The gaps between the ranges are intended: C7 is C with cedilla,
    // D0 and D1 are Eth and N with tilde, D7 is the multiplication sign, and the letters DE and DF
    // are consonants too.
    const auto listed = [](char16_t u) {
        return u == u'A' || u == u'E' || u == u'I' || u == u'O' || u == u'U' || u == u'Y' ||
               (u >= 0xC0 && u <= 0xC6) || (u >= 0xC8 && u <= 0xCF) || (u >= 0xD2 && u <= 0xD6) ||
               u == 0x8C || (u >= 0xD8 && u <= 0xDD) || u == 0x9F;
    };
    // The counter is an int because a char16_t would wrap from FFFF to 0 and the loop would not
    // end.
    for (int u = 0; u <= 0xFFFF; ++u) {
        // The braces are needed: with parentheses the line could be read as the declaration of a
        // function named p. Lone surrogates also come by here, each as a word of one unit.
        const Metaphone3Probe p{QString(QChar(char16_t(u)))};
        // Stops at the first difference instead of reporting thousands when a whole range is off.
        // The unit is printed in hex to match the list above.
        ASSERT_EQ(p.isVowelAt(0), listed(char16_t(u))) << std::hex << u;
    }
}

// A stem may stand alone or take an ending, and a final E changes how the ending joins. ACHE takes
// a bare S or D, and gives up its E before ING, INGLY and Y. ANGER has no E to give up and takes
// S, ES, ED, ING or Y directly.
TEST(Metaphone3Helpers, InflectedForms)
{
    for (const char *text : {"ACHE", "ACHES", "ACHED", "ACHING", "ACHINGLY", "ACHY"})
        EXPECT_TRUE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), "ACHE")) << text;
    for (const char *text : {"ANGER", "ANGERS", "ANGERES", "ANGERED", "ANGERING", "ANGERY"})
        EXPECT_TRUE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), "ANGER")) << text;
    // Near misses: ACHEING and ACHEY keep the E that should go, ACH is the stem cut short, ACHESS
    // has a letter too many, and ANGERD has a bare D, which only a stem in E may take.
    for (const char *text : {"ACHEING", "ACHEY", "ACH", "ACHESS", "", "ANGERD"}) {
        // Picks the stem that the text resembles. For the empty text the first comparison already
        // fails on the terminating zero, so text[1] is not read, and the stem is ACHE.
        const char *stem = text[0] == 'A' && text[1] == 'N' ? "ANGER" : "ACHE";
        EXPECT_FALSE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), stem)) << text;
    }
}

// The test looks at the first letters only, and a single J or W is enough, which is why "W" passes
// as a whole word.
TEST(Metaphone3Helpers, StartsWithSchSwJOrW)
{
    for (const char *word : {"SCHMIDT", "SWANSON", "JONES", "WEBER", "W"})
        EXPECT_TRUE(Metaphone3Probe(QLatin1String(word)).startsWithSchSwJOrW()) << word;
    // "SC" and "S" break off in the middle of a prefix, so the comparison has to cope with a word
    // shorter than SCH or SW. SHAW has the S but neither SCH nor SW.
    for (const char *word : {"SHAW", "SC", "S", ""})
        EXPECT_FALSE(Metaphone3Probe(QLatin1String(word)).startsWithSchSwJOrW()) << word;
}

// The result is the position of the first letter that is not skipped, or the word's length if the
// vowels run to its end. A W after a vowel, with an H that follows it, is normally passed over
// too, but not where that letter may be heard.
TEST(Metaphone3Helpers, SkipVowels)
{
    struct Case
    {
        const char *word;
        // May lie outside the word: -3 gives 0 without skipping the A and U of AUTO, and 9 gives
        // its length, 4.
        int from;
        int to;
    };
    const Case cases[] = {
        {"AUTO", 0, 2},      {"AIR", 0, 2},     {"ODEA", 2, 4},     {"AUTO", -3, 0},
        {"AUTO", 9, 4},      {"BOWHEAD", 1, 3}, {"NOWHERE", 1, 5},  {"KOWALSKI", 1, 4},
        {"BERKOWITZ", 4, 5}, {"NOWICKI", 1, 2}, {"NOWICKIS", 1, 4}, {"KOWSKI", 1, 2},
        {"OW", 0, 2},        {"AWH", 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Metaphone3Probe(QLatin1String(c.word)).skipVowels(c.from), c.to)
            << c.word << " from " << c.from;
}

// Random text of every kind: the walk ends, reads only its own letters and keeps each key within
// the limit, in the key alphabet, with no alternate key equal to the primary one.
TEST(Metaphone3Random, AnyTextYieldsBoundedKeysFromItsOwnLetters)
{
    // The seed is fixed, so each run draws the same words, and a round named in a failure message
    // comes up again in the next run. Adding or removing a draw changes the words of the rounds
    // after it.
    QRandomGenerator rng(20261230);
    // Units that plain random choice would rarely hit: separators, the first and last surrogate of
    // each half without their partners, and units beyond A to Z, several of which have sounds or
    // count as vowels in the tests above.
    const char16_t others[] = {u' ', u'-', u'\'', 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x8A, 0x8C,
                               0x8E, 0x9F, 0xC7,  0xD0,   0xD1,   0xDE,   0xDF,   0xE9, 0x160};
    const auto randomUnit = [&]() -> char16_t {
        // Ten equally likely values: 0 to 5 give a capital letter, 6 and 7 one of the listed
        // units, 8 and 9 a unit from the whole range. Mostly capitals are drawn because the letter
        // rules work on them.
        const int kind = rng.bounded(10);
        if (kind < 6)
            return char16_t(u'A' + rng.bounded(26));
        if (kind < 8)
            return others[rng.bounded(int(std::size(others)))];
        return char16_t(rng.bounded(0x10000));
    };
    // Encodes n units of the buffer, starting at from, with a new encoder, so that two calls can
    // differ only through what lies around the word.
    const auto encodeAt = [](const std::vector<char16_t> &buffer, int from, int n, Mode mode,
                             int maxKeyLength) {
        Metaphone3 m;
        m.maxKeyLength = maxKeyLength;
        setMode(m, mode);
        // The string is a view into the buffer, not a copy, and has no terminating zero: the unit
        // behind the word is the first one of the margin. The buffer therefore has to outlive the
        // encoder, and a read beyond the length meets random units instead of a harmless zero.
        m.word = QString::fromRawData(reinterpret_cast<const QChar *>(buffer.data() + from), n);
        m.length = n;
        m.encode();
        return std::make_pair(m.primary, m.alternate);
    };

    for (int round = 0; round < 3000; ++round) {
        // Usually 0 to 13 units, the empty word included, since the upper bound is exclusive. Each
        // hundredth round has 2000 to 4999 units, to exercise keys and walks of great length.
        const int n = round % 100 == 0 ? 2000 + rng.bounded(3000) : rng.bounded(14);
        std::vector<char16_t> word(n);
        for (char16_t &u : word)
            u = randomUnit();
        // The same word between two different random margins.
        std::vector<char16_t> a, b;
        // Builds two buffers with the same word in the middle. The margins are drawn anew for
        // each, so a rule that looks up to twelve units past either end is likely to give two
        // different keys.
        for (std::vector<char16_t> *framed : {&a, &b}) {
            for (int i = 0; i < 12; ++i)
                framed->push_back(randomUnit());
            framed->insert(framed->end(), word.begin(), word.end());
            for (int i = 0; i < 12; ++i)
                framed->push_back(randomUnit());
        }
        // Takes the four modes in turn. The rounds with long words are multiples of 100, and so of
        // 4, which puts them in Plain.
        const Mode mode = Mode(round % 4);
        // From 1 to 40 in each third round and from 1 to 9 otherwise. The low limits make sure
        // that many keys are really cut; 0 is not drawn.
        const int maxKeyLength = 1 + rng.bounded(round % 3 == 0 ? 40 : 9);
        // The offset 12 is the width of the front margin and has to change together with the loops
        // that fill it.
        const auto keys = encodeAt(a, 12, n, mode, maxKeyLength);
        ASSERT_EQ(keys, encodeAt(b, 12, n, mode, maxKeyLength)) << "round " << round;
        for (const QString &key : {keys.first, keys.second}) {
            ASSERT_LE(key.size(), maxKeyLength);
            for (QChar ch : key)
                ASSERT_TRUE((ch >= u'A' && ch <= u'Z') || ch == u'0') << "round " << round;
        }
        // Checked after the cut, because two keys that differ at full length can become equal
        // through it, as OFTEN does with a limit of 2; the alternate must then be empty.
        ASSERT_TRUE(keys.second.isEmpty() || keys.second != keys.first);
    }
}

} // namespace
