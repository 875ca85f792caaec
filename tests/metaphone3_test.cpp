#include "Metaphone3.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <limits>
#include <vector>

// White-box access to the encoder's helpers.
struct Metaphone3Probe
{
    Metaphone3 m;

    explicit Metaphone3Probe(const QString &word)
    {
        m.word = word;
        m.length = word.size();
        m.last = m.length - 1;
    }
    void add(const char *fragment) { m.add(fragment); }
    std::string primary() const { return keyText(m.primaryDraft); }
    std::string alternate() const { return keyText(m.alternateDraft); }
    static std::string keyText(const KeyDraft &key)
    {
        QString text;
        key.copyTo(text, key.size());
        return text.toStdString();
    }
    void addWithAlternate(const char *main, const char *alt) { m.addWithAlternate(main, alt); }
    void addExactApprox(const char *exact, const char *approx) { m.addExactApprox(exact, approx); }
    bool isVowelAt(int pos) const { return m.isVowelAt(pos); }
    bool startsWithSchSwJOrW() const { return m.startsWithSchSwJOrW(); }
    int skipVowels(int pos) const { return m.skipVowels(pos); }
    static bool isInflectedFormOf(const QString &text, const char *stem)
    {
        return Metaphone3::isInflectedFormOf(text, stem);
    }
};

namespace {

enum Mode
{
    Plain,
    Vowels,
    Exact,
    VowelsExact
};

// "primary/alternate", the alternate side empty when the encoder left it empty.
std::string encodeWith(const QString &word, Mode mode, int maxKeyLength = 32)
{
    Metaphone3 m;
    m.maxKeyLength = maxKeyLength;
    m.encodeVowels = mode == Vowels || mode == VowelsExact;
    m.encodeExact = mode == Exact || mode == VowelsExact;
    m.word = word;
    m.length = word.size();
    m.encode();
    return (m.primary + QLatin1Char('/') + m.alternate).toStdString();
}

struct WordKeys
{
    const char16_t *word;
    const char *plain;
    const char *vowels;
    const char *exact;
    const char *vowelsExact;
};

void expectKeys(const WordKeys &row)
{
    const QString word = QString::fromUtf16(row.word);
    EXPECT_EQ(encodeWith(word, Plain), row.plain) << qPrintable(word);
    EXPECT_EQ(encodeWith(word, Vowels), row.vowels) << qPrintable(word);
    EXPECT_EQ(encodeWith(word, Exact), row.exact) << qPrintable(word);
    EXPECT_EQ(encodeWith(word, VowelsExact), row.vowelsExact) << qPrintable(word);
}

// Keys in the four modes: plain, with vowels, exact, with vowels and exact.
const WordKeys coreAndVowelWords[] = {
    {u"", "/", "/", "/", "/"},
    {u"12 .,-", "/", "/", "/", "/"},
    {u"abc", "/", "/", "/", "/"},
    {u"\u00C7A", "S/", "SA/", "S/", "SA/"},
    {u"\u00D1O", "N/", "NA/", "N/", "NA/"},
    {u"\u00D0A\u00DE\u00DF", "00S/", "0A0S/", "00S/", "0A0S/"},
    {u"\u008A\u008E", "XS/", "XS/", "XS/", "XS/"},
    {u"\u0160\u017D", "/", "/", "/", "/"},
    {u"\u008CB", "AP/", "AP/", "AB/", "AB/"},
    {u"\u0152B", "P/", "P/", "B/", "B/"},
    {u"\u00C9CU", "AK/", "AKA/", "AK/", "AKA/"},
    {u"AUTO", "AT/", "ATA/", "AT/", "ATA/"},
    {u"YACHT", "AT/", "AT/", "AT/", "AT/"},
    {u"IRON", "ARN/", "ARN/", "ARN/", "ARN/"},
    {u"IRONIC", "ARNK/", "ARANAK/", "ARNK/", "ARANAK/"},
    {u"ENVIRON", "ANFRN/", "ANFARN/", "ANVRN/", "ANVARN/"},
    {u"TOQUE", "TK/", "TAK/", "TK/", "TAK/"},
    {u"VOGUE", "FK/", "FAK/", "VG/", "VAG/"},
    {u"ARGUE", "ARK/", "ARKA/", "ARG/", "ARGA/"},
};

const WordKeys eWords[] = {
    {u"CAKE", "KK/", "KAK/", "KK/", "KAK/"},
    {u"CAFE", "KF/", "KAFA/", "KF/", "KAFA/"},
    {u"LAME", "LM/", "LAM/LAMA", "LM/", "LAM/LAMA"},
    {u"SAKE", "SK/", "SAK/SAKA", "SK/", "SAK/SAKA"},
    {u"LAMENT", "LMNT/", "LAMANT/", "LMNT/", "LAMANT/"},
    {u"RESUMED", "RSMT/", "RASAMT/RASAMAT", "RSMD/", "RASAMD/RASAMAD"},
    {u"BLESSED", "PLST/", "PLAST/PLASAT", "BLST/", "BLASD/BLASAD"},
    {u"BLESSEDNESS", "PLSTNS/", "PLASTNAS/PLASATNAS", "BLSDNS/", "BLASDNAS/BLASADNAS"},
    {u"CAKES", "KKS/", "KAKS/", "KKS/", "KAKS/"},
    {u"FACES", "FSS/", "FASAS/", "FSS/", "FASAS/"},
    {u"FADED", "FTT/", "FATT/", "FDD/", "FADD/"},
    {u"DATED", "TTT/", "TATAT/", "DTD/", "DATAD/"},
    {u"CARELESS", "KRLS/", "KARLAS/", "KRLS/", "KARLAS/"},
    {u"LIKENESS", "LKNS/", "LAKNAS/", "LKNS/", "LAKNAS/"},
    {u"CICELY", "SSL/", "SASALA/", "SSL/", "SASALA/"},
    {u"KARATE", "KRT/", "KARATA/", "KRT/", "KARATA/"},
    {u"DOLCE", "TLX/TLS", "TALXA/TALSA", "DLX/DLS", "DALXA/DALSA"},
    {u"RENKE", "RNK/", "RANKA/", "RNK/", "RANKA/"},
    {u"FUNKE", "FNK/", "FANK/", "FNK/", "FANK/"},
    {u"FIREMAN", "FRMN/", "FARMAN/", "FRMN/", "FARMAN/"},
    {u"LINEAR", "LNR/", "LANAR/", "LNR/", "LANAR/"},
    {u"FOREWOOD", "FRT/", "FARAT/", "FRD/", "FARAD/"},
    {u"FRED", "FRT/", "FRAT/", "FRD/", "FRAD/"},
    {u"DIOCLES", "TKLS/", "TAKLAS/", "DKLS/", "DAKLAS/"},
    {u"FLORES", "FLRS/", "FLARAS/", "FLRS/", "FLARAS/"},
    {u"INGE", "ANK/ANJ", "ANKA/ANJ", "ANG/ANJ", "ANGA/ANJ"},
    {u"APOSTROPHE", "APSTRF/", "APASTRAFA/", "APSTRF/", "APASTRAFA/"},
    {u"HOUSEBOAT", "HSPT/", "HASPAT/", "HSBT/", "HASBAT/"},
    {u"CHEESEBURGER", "XSPRKR/XSPRJR", "XASPARKAR/XASPARJAR", "XSBRGR/XSBRJR",
     "XASBARGAR/XASBARJAR"},
    {u"HERNANDES", "HRNNTS/", "HARNANTAS/", "HRNNDS/", "HARNANDAS/"},
};

const WordKeys bdfWords[] = {
    {u"DEBT", "TT/", "TAT/", "DT/", "DAT/"},
    {u"DOUBT", "TT/", "TAT/", "DT/", "DAT/"},
    {u"RABBI", "RP/", "RAPA/", "RB/", "RABA/"},
    {u"SUBPOENA", "SPN/", "SAPANA/", "SBN/", "SABANA/"},
    {u"EDGE", "AJ/", "AJ/", "AJ/", "AJ/"},
    {u"EDGAR", "ATKR/", "ATKAR/", "ADGR/", "ADGAR/"},
    {u"BREADTH", "PRT0/", "PRAT0/", "BRD0/", "BRAD0/"},
    {u"ADD", "AT/", "AT/", "AD/", "AD/"},
    {u"SOLDIER", "SLJR/SLTR", "SALJAR/SALTAR", "SLJR/SLDR", "SALJAR/SALDAR"},
    {u"ARDUOUS", "ARJS/ARTS", "ARJAS/ARTAS", "ARJS/ARDS", "ARJAS/ARDAS"},
    {u"PERNOD", "PRN/", "PARNA/", "PRN/", "PARNA/"},
    {u"PASSED", "PST/", "PAST/", "PST/", "PAST/"},
    {u"OFTEN", "AFN/AFTN", "AFAN/AFTAN", "AFN/AFTN", "AFAN/AFTAN"},
    {u"OFF", "AF/", "AF/", "AF/", "AF/"},
};

const WordKeys cWords[] = {
    {u"CTENOID", "TNT/", "TANAT/", "TND/", "TANAD/"},
    {u"CAESAR", "SSR/", "SASAR/", "SSR/", "SASAR/"},
    {u"FACADE", "FST/", "FASAT/", "FSD/", "FASAD/"},
    {u"COEL", "SL/", "SAL/", "SL/", "SAL/"},
    {u"FRANCOIS", "FRNS/", "FRANSA/", "FRNS/", "FRANSA/"},
    {u"FOCACCIA", "FKX/FKS", "FAKAXA/FAKASA", "FKX/FKS", "FAKAXA/FAKASA"},
    {u"FLACCID", "FLST/", "FLASAT/", "FLSD/", "FLASAD/"},
    {u"SOCCER", "SKR/", "SAKAR/", "SKR/", "SAKAR/"},
    {u"ACCEPT", "AKSPT/", "AKSAPT/", "AKSPT/", "AKSAPT/"},
    {u"CAPPUCCINO", "KPXN/", "KAPAXANA/", "KPXN/", "KAPAXANA/"},
    {u"BOCCI", "PX/", "PAXA/", "BX/", "BAXA/"},
    {u"MCCOY", "MK/", "MAKA/", "MK/", "MAKA/"},
    {u"LUCKY", "LK/", "LAKA/", "LK/", "LAKA/"},
    {u"BACKGAMMON", "PKMN/", "PAKAMAN/", "BKMN/", "BAKAMAN/"},
    {u"ROCKCLIFFE", "RKLF/", "RAKLAF/", "RKLF/", "RAKLAF/"},
    {u"PANACEA", "PNS/", "PANASA/", "PNS/", "PANASA/"},
    {u"OCEAN", "AXN/ASN", "AXAN/ASAN", "AXN/ASN", "AXAN/ASAN"},
    {u"CELLO", "XL/SL", "XALA/SALA", "XL/SL", "XALA/SALA"},
    {u"SPECIAL", "SPXL/SPSL", "SPAXAL/SPASAL", "SPXL/SPSL", "SPAXAL/SPASAL"},
    {u"SOCIETY", "SST/SXT", "SASATA/SAXATA", "SST/SXT", "SASATA/SAXATA"},
    {u"MARCIA", "MRX/MRS", "MARXA/MARSA", "MRX/MRS", "MARXA/MARSA"},
    {u"COERCION", "KRJN/", "KARJAN/", "KRJN/", "KARJAN/"},
    {u"CONNECTICUT", "KNTKT/", "KANATAKAT/", "KNTKT/", "KANATAKAT/"},
    {u"TUCSON", "TSN/", "TASAN/", "TSN/", "TASAN/"},
    {u"CZAR", "SR/", "SAR/", "SR/", "SAR/"},
    {u"ECZEMA", "AKSM/", "AKSAMA/", "AKSM/", "AKSAMA/"},
    {u"LUKACS", "LKX/", "LAKAX/", "LKX/", "LAKAX/"},
    {u"ISAACS", "ASKS/", "ASAKS/", "ASKS/", "ASAKS/"},
    {u"MAC", "MK/", "MAK/", "MK/", "MAK/"},
    {u"BOBRICKI", "PPRK/PPRSK", "PAPRAKA/PAPRASKA", "BBRK/BBRSK", "BABRAKA/BABRASKA"},
    {u"GRACIA", "KRS/KRX", "KRASA/KRAXA", "GRS/GRX", "GRASA/GRAXA"},
    {u"HERBACEOUS", "HRPXS/ARPSS", "HARPAXAS/ARPASAS", "HRBXS/ARBSS", "HARBAXAS/ARBASAS"},
    {u"KOVACS", "KFKS/KFX", "KAFAKS/KAFAX", "KVKS/KVX", "KAVAKS/KAVAX"},
};

const WordKeys chWords[] = {
    {u"CH", "X/", "X/", "X/", "X/"},
    {u"CHURCH", "XRX/XRK", "XARX/XARK", "XRX/XRK", "XARX/XARK"},
    {u"RACHAEL", "RXL/", "RAXAL/", "RXL/", "RAXAL/"},
    {u"MICHAEL", "MKL/", "MAKAL/", "MKL/", "MAKAL/"},
    {u"CHAIM", "HM/", "HAM/", "HM/", "HAM/"},
    {u"DRACHM", "TRM/", "TRAM/", "DRM/", "DRAM/"},
    {u"DRACHMA", "TRKM/TRXM", "TRAKMA/TRAXMA", "DRKM/DRXM", "DRAKMA/DRAXMA"},
    {u"ARCHITECT", "ARKTKT/ARXTKT", "ARKATAKT/ARXATAKT", "ARKTKT/ARXTKT", "ARKATAKT/ARXATAKT"},
    {u"MONARCH", "MNRK/MNRX", "MANARK/MANARX", "MNRK/MNRX", "MANARK/MANARX"},
    {u"ARCHER", "ARXR/", "ARXAR/", "ARXR/", "ARXAR/"},
    {u"MARCH", "MRX/", "MARX/", "MRX/", "MARX/"},
    {u"MARCHESE", "MRKS/MRXS", "MARKAS/MARXAS", "MRKS/MRXS", "MARKAS/MARXAS"},
    {u"MUCH", "MX/", "MAX/", "MX/", "MAX/"},
    {u"COACH", "KX/", "KAX/", "KX/", "KAX/"},
    {u"MACHO", "MX/", "MAXA/", "MX/", "MAXA/"},
    {u"ATTACH", "ATX/", "ATAX/", "ATX/", "ATAX/"},
    {u"ACHE", "AK/AX", "AK/AX", "AK/AX", "AK/AX"},
    {u"EARACHE", "ARK/ARX", "ARAK/ARAX", "ARK/ARX", "ARAK/ARAX"},
    {u"ECHO", "AK/AX", "AKA/AXA", "AK/AX", "AKA/AXA"},
    {u"BACH", "PK/PX", "PAK/PAX", "BK/BX", "BAK/BAX"},
    {u"NACHT", "NKT/NXT", "NAKT/NAXT", "NKT/NXT", "NAKT/NAXT"},
    {u"MACHUCA", "MXK/MKK", "MAXAKA/MAKAKA", "MXK/MKK", "MAXAKA/MAKAKA"},
    {u"CHLORINE", "KLRN/", "KLARAN/", "KLRN/", "KLARAN/"},
    {u"CHARACTER", "KRKTR/XRKTR", "KARAKTAR/XARAKTAR", "KRKTR/XRKTR", "KARAKTAR/XARAKTAR"},
    {u"CHORE", "XR/", "XAR/", "XR/", "XAR/"},
    {u"CROCHET", "KRX/KRK", "KRAXA/KRAKA", "KRX/KRK", "KRAXA/KRAKA"},
    {u"ORCHID", "ARKT/ARXT", "ARKAT/ARXAT", "ARKD/ARXD", "ARKAD/ARXAD"},
    {u"EPOCH", "APK/APX", "APAK/APAX", "APK/APX", "APAK/APAX"},
    {u"LOCH", "LK/LX", "LAK/LAX", "LK/LX", "LAK/LAX"},
    {u"KOCH", "KX/KK", "KAX/KAK", "KX/KK", "KAX/KAK"},
    {u"STARCHY", "STRX/", "STARXA/", "STRX/", "STARXA/"},
    {u"MARCHY", "MRK/MRX", "MARKA/MARXA", "MRK/MRX", "MARKA/MARXA"},
    {u"LOCHS", "LKS/LXS", "LAKS/LAXS", "LKS/LXS", "LAKS/LAXS"},
    {u"BUECHNER", "PKNR/PXNR", "PAKNAR/PAXNAR", "BKNR/BXNR", "BAKNAR/BAXNAR"},
    {u"KIRCHE", "KRK/KRX", "KARK/KARX", "KRK/KRX", "KARK/KARX"},
    {u"MUNICH", "MNK/MNX", "MANAK/MANAX", "MNK/MNX", "MANAK/MANAX"},
    {u"FRIEDRICH", "FRTRK/FRTRX", "FRATRAK/FRATRAX", "FRDRK/FRDRX", "FRADRAK/FRADRAX"},
    {u"ULRICH", "ALRK/ALRX", "ALRAK/ALRAX", "ALRK/ALRX", "ALRAK/ALRAX"},
    {u"CHISM", "XSM/", "XASM/", "XSM/", "XASM/"},
};

template <std::size_t N> void expectTable(const char *name, const WordKeys (&rows)[N])
{
    SCOPED_TRACE(name);
    for (const WordKeys &row : rows)
        expectKeys(row);
}

TEST(Metaphone3Words, CoreVowelsEAndBToF)
{
    expectTable("core and vowels", coreAndVowelWords);
    expectTable("E", eWords);
    expectTable("B, D, F", bdfWords);
    expectTable("C", cWords);
    expectTable("CH", chWords);
}

TEST(Metaphone3, KeyOfExactlyMaxLengthLetsTheLoopGoOn)
{
    // OFTEN: F/FT brings the alternate key to 3; the N is still encoded.
    EXPECT_EQ(encodeWith("OFTEN", Plain, 3), "AFN/AFT");
    // With 2 the alternate key passes the limit, and both cut keys are equal.
    EXPECT_EQ(encodeWith("OFTEN", Plain, 2), "AF/");
    EXPECT_EQ(encodeWith("ACCEPT", Plain, 2), "AK/");
    EXPECT_EQ(encodeWith("FACADE", Vowels, 1), "F/");
    // A limit far above any key reserves nothing for it.
    EXPECT_EQ(encodeWith("OFTEN", Plain, std::numeric_limits<int>::max()), "AFN/AFTN");
    EXPECT_EQ(encodeWith(QStringLiteral("BA").repeated(300), Plain, 1000),
              std::string(300, 'P') + "/");
}

TEST(Metaphone3, EncodingOneWordForgetsThePrevious)
{
    Metaphone3 m;
    m.encodeVowels = true;
    for (const char *word : {"OFTEN", "A", ""}) {
        m.word = QLatin1String(word);
        m.length = m.word.size();
        m.encode();
    }
    EXPECT_TRUE(m.primary.isEmpty());
    EXPECT_TRUE(m.alternate.isEmpty());
}

TEST(Metaphone3Helpers, TheARuleJudgesEachKeyAlone)
{
    Metaphone3Probe p(QStringLiteral("KA"));
    p.addWithAlternate("KA", "K");
    p.add("A");
    EXPECT_EQ(p.primary(), "KA");
    EXPECT_EQ(p.alternate(), "KA");
    p.add("AR");
    EXPECT_EQ(p.primary(), "KAAR");

    Metaphone3Probe q(QStringLiteral("K"));
    q.addWithAlternate("K", "KA");
    q.addWithAlternate("A", "");
    EXPECT_EQ(q.primary(), "KA");
    EXPECT_EQ(q.alternate(), "KA");

    q.m.encodeExact = true;
    q.addExactApprox("D", "T");
    q.m.encodeExact = false;
    q.addExactApprox("D", "T");
    EXPECT_EQ(q.primary(), "KADT");
}

TEST(Metaphone3Helpers, VowelTestStaysInTheWord)
{
    Metaphone3Probe p(QString::fromUtf16(u"Y\u00C7\u00C6\u009F\u0178"));
    EXPECT_FALSE(p.isVowelAt(-1));
    EXPECT_TRUE(p.isVowelAt(0));
    EXPECT_FALSE(p.isVowelAt(1));
    EXPECT_TRUE(p.isVowelAt(2));
    EXPECT_TRUE(p.isVowelAt(3));
    EXPECT_FALSE(p.isVowelAt(4));
    EXPECT_FALSE(p.isVowelAt(5));
}

TEST(Metaphone3Helpers, VowelsAreExactlyTheListedCodeUnits)
{
    const auto listed = [](char16_t u) {
        return u == u'A' || u == u'E' || u == u'I' || u == u'O' || u == u'U' || u == u'Y' ||
               (u >= 0xC0 && u <= 0xC6) || (u >= 0xC8 && u <= 0xCF) || (u >= 0xD2 && u <= 0xD6) ||
               u == 0x8C || (u >= 0xD8 && u <= 0xDD) || u == 0x9F;
    };
    for (int u = 0; u <= 0xFFFF; ++u) {
        const Metaphone3Probe p{QString(QChar(char16_t(u)))};
        ASSERT_EQ(p.isVowelAt(0), listed(char16_t(u))) << std::hex << u;
    }
}

TEST(Metaphone3Helpers, InflectedForms)
{
    for (const char *text : {"ACHE", "ACHES", "ACHED", "ACHING", "ACHINGLY", "ACHY"})
        EXPECT_TRUE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), "ACHE")) << text;
    for (const char *text : {"ANGER", "ANGERS", "ANGERES", "ANGERED", "ANGERING", "ANGERY"})
        EXPECT_TRUE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), "ANGER")) << text;
    for (const char *text : {"ACHEING", "ACHEY", "ACH", "ACHESS", "", "ANGERD"}) {
        const char *stem = text[0] == 'A' && text[1] == 'N' ? "ANGER" : "ACHE";
        EXPECT_FALSE(Metaphone3Probe::isInflectedFormOf(QLatin1String(text), stem)) << text;
    }
}

TEST(Metaphone3Helpers, StartsWithSchSwJOrW)
{
    for (const char *word : {"SCHMIDT", "SWANSON", "JONES", "WEBER", "W"})
        EXPECT_TRUE(Metaphone3Probe(QLatin1String(word)).startsWithSchSwJOrW()) << word;
    for (const char *word : {"SHAW", "SC", "S", ""})
        EXPECT_FALSE(Metaphone3Probe(QLatin1String(word)).startsWithSchSwJOrW()) << word;
}

TEST(Metaphone3Helpers, SkipVowels)
{
    struct Case
    {
        const char *word;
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
    QRandomGenerator rng(20261230);
    const char16_t others[] = {u' ', u'-', u'\'', 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x8A, 0x8C,
                               0x8E, 0x9F, 0xC7,  0xD0,   0xD1,   0xDE,   0xDF,   0xE9, 0x160};
    const auto randomUnit = [&]() -> char16_t {
        const int kind = rng.bounded(10);
        if (kind < 6)
            return char16_t(u'A' + rng.bounded(26));
        if (kind < 8)
            return others[rng.bounded(int(std::size(others)))];
        return char16_t(rng.bounded(0x10000));
    };
    const auto encodeAt = [](const std::vector<char16_t> &buffer, int from, int n, Mode mode,
                             int maxKeyLength) {
        Metaphone3 m;
        m.maxKeyLength = maxKeyLength;
        m.encodeVowels = mode == Vowels || mode == VowelsExact;
        m.encodeExact = mode == Exact || mode == VowelsExact;
        m.word = QString::fromRawData(reinterpret_cast<const QChar *>(buffer.data() + from), n);
        m.length = n;
        m.encode();
        return std::make_pair(m.primary, m.alternate);
    };

    for (int round = 0; round < 3000; ++round) {
        const int n = round % 100 == 0 ? 2000 + rng.bounded(3000) : rng.bounded(14);
        std::vector<char16_t> word(n);
        for (char16_t &u : word)
            u = randomUnit();
        // The same word between two different random margins.
        std::vector<char16_t> a, b;
        for (std::vector<char16_t> *framed : {&a, &b}) {
            for (int i = 0; i < 12; ++i)
                framed->push_back(randomUnit());
            framed->insert(framed->end(), word.begin(), word.end());
            for (int i = 0; i < 12; ++i)
                framed->push_back(randomUnit());
        }
        const Mode mode = Mode(round % 4);
        const int maxKeyLength = 1 + rng.bounded(round % 3 == 0 ? 40 : 9);
        const auto keys = encodeAt(a, 12, n, mode, maxKeyLength);
        ASSERT_EQ(keys, encodeAt(b, 12, n, mode, maxKeyLength)) << "round " << round;
        for (const QString &key : {keys.first, keys.second}) {
            ASSERT_LE(key.size(), maxKeyLength);
            for (QChar ch : key)
                ASSERT_TRUE((ch >= u'A' && ch <= u'Z') || ch == u'0') << "round " << round;
        }
        ASSERT_TRUE(keys.second.isEmpty() || keys.second != keys.first);
    }
}

} // namespace
