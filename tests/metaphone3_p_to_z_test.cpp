// Keys of words that reach the rules of the letters P to Z, one table per letter or group.

#include "Metaphone3.h"
#include "metaphone3_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(Metaphone3PToZ, P)
{
    expectKeys({
        {"P", Plain, "P/"},
        // silent initial P, also before NEUM
        {"PNEUMA", Plain, "NM/"},
        {"PSST", Plain, "ST/"},
        // P silent before T
        {"RECEIPT", Plain, "RST/"},
        // initial PH
        {"PHONE", Plain, "FN/"},
        // initial PHTH
        {"PHTH", Plain, "0/"},
        // final PH: no split window fits
        {"ALEPH", Plain, "ALF/"},
        // split: OLD after PH, the O passed over
        {"UPHOLD", Plain, "APLT/"},
        // ... the O left to the vowel rules
        {"UPHOLD", Vowels, "APALT/"},
        // AM after PH splits
        {"UPHAM", Plain, "APM/"},
        // ... except after L
        {"ALPHAM", Plain, "ALFM/"},
        // NYMPH overrules the split
        {"NYMPHOLE", Plain, "NMFL/"},
        // PPH
        {"SAPPHIRE", Plain, "SFR/"},
        {"CORPS", Plain, "KR/"},
        {"CORPSE", Plain, "KRPS/"},
        {"COUP", Plain, "K/"},
        {"RECOUP", Plain, "RKP/"},
        {"APNEUMA", Plain, "ANM/"},
        {"APSYCH", Plain, "ASK/"},
        {"APSYCH", Vowels, "ASAK/"},
        {"APSALM", Plain, "ASM/"},
        {"APSALM", Vowels, "ASAM/"},
        // P before B is one P
        {"UPBEAT", Plain, "APT/"},
        {"APPT", Plain, "APT/"},
    });
}

TEST(Metaphone3PToZ, QAndV)
{
    expectKeys({
        {"QIN", Plain, "XN/"},
        {"QIT", Plain, "KT/"},
        {"QI", Plain, "K/"},
        {"AQQ", Plain, "AK/"},
        {"QUA", Plain, "K/"},
        {"QUA", Vowels, "KA/"},
        {"AVV", Plain, "AF/"},
        {"AVV", Exact, "AV/"},
        {"AVAV", Vowels, "AFAF/"},
    });
}

TEST(Metaphone3PToZ, R)
{
    expectKeys({
        {"ARR", Plain, "AR/"},
        // initial RZ
        {"RZEPKA", Plain, "RSPK/XPK"},
        {"TRZASKA", Plain, "TRSSK/TXSK"},
        {"BRZEZINSKI", Plain, "PRSNSK/PRJNSK"},
        {"YASTRZEMSKI", Plain, "ASTRMSK/ASTXMSK"},
        {"DRZEW", Plain, "TRS/TJ"},
        // not Slavic after GA
        {"GARZA", Plain, "KRS/"},
        // ARZA
        {"ZARZA", Plain, "SRS/"},
        // silent R of a final IER
        {"CARTIER", Plain, "KRT/"},
        {"VIVIER", Plain, "FF/"},
        {"LAVOISIER", Plain, "LFS/"},
        // any other IER keeps its R
        {"BRIER", Plain, "PRR/"},
        {"WORSTED", Plain, "ASTT/"},
        // only the third letter's R is silent
        {"SURBURB", Plain, "SPRP/"},
        {"MONSIEUR", Plain, "MS/"},
        {"POITIERS", Plain, "PT/"},
        // French RE after a consonant
        {"AVRE", Vowels, "AFAR/"},
        {"AVRE", Plain, "AFR/"},
        {"AVRES", Vowels, "AFARS/"},
        {"AVRET", Vowels, "AFRAT/"},
        // its E is said
        {"FRED", Vowels, "FRAT/"},
        // its E is said
        {"LIBRE", Vowels, "LAPRA/"},
        {"MILDRED", Vowels, "MALTRAT/"},
        // fewer than four letters
        {"ARE", Vowels, "AR/"},
        // after a vowel
        {"AIRE", Vowels, "AR/"},
    });
}

TEST(Metaphone3PToZ, SChainAndDefault)
{
    expectKeys({
        {"SKJOLD", Plain, "XLT/"},
        // SKJ only before O or U
        {"ASKJA", Plain, "ASKJ/"},
        {"SWANSON", Plain, "SNSN/SVNSN"},
        {"SWARTZ", Plain, "SRTS/XVRTS"},
        // both name tests: the first wins
        {"SWARTHOUT", Plain, "SR0T/SVR0T"},
        {"SWAN", Plain, "SN/"},
        {"SJOBERG", Plain, "XPRK/"},
        // doubled S
        {"MASS", Plain, "MS/"},
        {"MASSIF", Plain, "MSF/"},
        // S before SH
        {"MISSHAPE", Plain, "MSXP/"},
        {"AS", Plain, "AS/"},
    });
}

TEST(Metaphone3PToZ, SilentSAndSTClusters)
{
    expectKeys({
        {"LOUIS", Plain, "LS/"},
        {"LOIS", Plain, "LS/"},
        // final S after OI
        {"DUBOIS", Plain, "TP/"},
        {"YVES", Plain, "AF/"},
        {"DEBRIS", Plain, "TPR/"},
        // only the final S is silent
        {"ARKANSAS", Plain, "ARKNS/"},
        {"DESCARTES", Plain, "TKRT/"},
        {"GROSVENOR", Plain, "KRFNR/"},
        {"DUQUESNE", Plain, "TKN/"},
        {"LOUISVILLE", Plain, "LFL/"},
        {"AISLE", Plain, "AL/"},
        {"PAISLEY", Plain, "PSL/"},
        {"ISLAND", Plain, "ALNT/"},
        {"ISLEY", Plain, "ASL/"},
        {"CASTLE", Plain, "KSL/"},
        // syllabic L: the E adds nothing
        {"CASTLE", Vowels, "KASAL/"},
        {"WHISTLER", Vowels, "ASLAR/"},
        {"MUSCLE", Vowels, "MASAL/"},
        {"RESTLESS", Plain, "RSTLS/"},
        {"NESTLING", Plain, "NSTLNK/"},
        {"KRYSTLE", Plain, "KRSTL/"},
        {"CHRISTMAS", Plain, "KRSMS/"},
        {"ISTHMUS", Plain, "ASMS/"},
        {"LISTEN", Plain, "LSN/"},
        {"MOISTEN", Plain, "MSN/"},
        {"CHRISTENED", Plain, "KRSNT/KRSTNT"},
        {"CHRISTENSEN", Plain, "KRSTNSN/"},
        {"SUGAR", Plain, "XKR/"},
    });
}

TEST(Metaphone3PToZ, SHAndSCH)
{
    expectKeys({
        {"SH", Plain, "X/"},
        {"SHOE", Plain, "X/"},
        // initial SH never splits
        {"SHOUSE", Plain, "XS/"},
        {"CASHMERE", Plain, "KJMR/"},
        // HAP ends the word
        {"MISHAP", Plain, "MSP/"},
        {"MISHAPS", Plain, "MXPS/"},
        // split after S adds nothing
        {"GRASSHOPPER", Plain, "KRSPR/"},
        {"MOSSHEAD", Plain, "MST/"},
        {"ASHORN", Plain, "ASRN/"},
        {"UNSHORN", Plain, "ANXRN/"},
        {"BASHOUR", Plain, "PXR/"},
        // only the S; the CH is C's
        {"MISCHIEF", Plain, "MSXF/MSKF"},
        {"SCHOOL", Plain, "SKL/"},
        {"SCHNAPS", Plain, "XNPS/"},
        {"FISCHER", Plain, "FXR/FSKR"},
        {"SCHERR", Plain, "XR/"},
        {"SCHUYLER", Plain, "SKLR/"},
        {"SCHY", Plain, "SK/"},
        {"ASCH", Plain, "AX/"},
    });
}

TEST(Metaphone3PToZ, SBeforeVowelsSZAndSC)
{
    expectKeys({
        {"MEASURE", Plain, "MJR/"},
        {"MEASURE", Vowels, "MAJAR/"},
        {"SURE", Plain, "XR/"},
        {"ENSURE", Plain, "ANXR/"},
        {"CASUAL", Plain, "KJL/KSL"},
        {"CONSUAL", Plain, "KNXL/KNSL"},
        {"PERSUADE", Plain, "PRST/"},
        {"MISSION", Plain, "MXN/"},
        {"MISSION", Vowels, "MAXAN/"},
        {"SCISSION", Plain, "SJN/"},
        // no vowel before: nothing
        {"ANSSION", Plain, "ANN/"},
        {"RUSSIA", Plain, "RX/"},
        {"PARSIAL", Plain, "PRXL/"},
        {"ASIA", Plain, "AJ/"},
        {"ASIAN", Plain, "AJN/"},
        // SIA does not end the word
        {"ASIAT", Plain, "AST/"},
        {"SIA", Plain, "S/"},
        {"NICOSIA", Plain, "NKS/"},
        {"STASIA", Plain, "STX/STS"},
        {"VISION", Plain, "FJN/"},
        {"MANSION", Plain, "MNXN/"},
        {"SIOBHAN", Plain, "XPN/"},
        {"SZABO", Plain, "SP/XP"},
        {"SMITH", Plain, "SM0/XMT"},
        {"SNOW", Plain, "SN/XN"},
        {"SCALE", Plain, "SKL/"},
        {"DISC", Plain, "TSK/"},
        {"SCENT", Plain, "SNT/"},
        {"CONSCIOUS", Plain, "KNXS/"},
        {"SCEPTIC", Plain, "SKPTK/"},
        {"VISCOUNT", Plain, "FKNT/"},
        {"COSIER", Plain, "KJR/KXR"},
        {"EASIER", Plain, "ASR/"},
        {"NAUSEA", Plain, "NJ/NX"},
        {"SEAN", Plain, "XN/"},
        {"SEANS", Plain, "SNS/"},
    });
}

TEST(Metaphone3PToZ, TChainAndClusters)
{
    expectKeys({
        {"AT", Plain, "AT/"},
        {"ATT", Plain, "AT/"},
        {"ATD", Plain, "AT/"},
        {"TSAR", Plain, "SR/"},
        {"TZAR", Plain, "SR/"},
        {"TSO", Plain, "X/"},
        {"TSOS", Plain, "TSS/SS"},
        {"TSING", Plain, "XNK/"},
        {"TSINGS", Plain, "TSNKS/SNKS"},
        {"TSO", Vowels, "XA/"},
        {"TJALK", Plain, "XLK/"},
        {"THU", Plain, "T/"},
        {"THAI", Plain, "T/"},
        {"THUS", Plain, "0S/"},
        {"WATCH", Plain, "AX/"},
        {"BERET", Plain, "PR/"},
        {"BERETS", Plain, "PRS/"},
        {"DEBUTANT", Plain, "TPTNT/"},
        {"GOURMET", Plain, "KRM/"},
        {"MONET", Plain, "MN/"},
        {"MONETARY", Plain, "MNTR/"},
        {"POTPOURRI", Plain, "PPR/"},
        {"FORTUNE", Plain, "FRXN/FRTN"},
        {"STUART", Plain, "STRT/"},
        {"ACTUAL", Plain, "AKXL/AKTL"},
        {"STATUE", Plain, "STX/STT"},
        {"PATIENCE", Plain, "PXNTS/PTNTS"},
        {"PATIENT", Plain, "PXNT/PTNT"},
        {"NATURE", Plain, "NXR/NTR"},
        {"DATURA", Plain, "TTR/"},
        {"VENTURA", Plain, "FNXR/FNTR"},
        {"NATION", Plain, "NXN/"},
        {"RATIO", Plain, "RX/RT"},
        {"ETIOLATE", Plain, "ATLT/"},
        {"PATIO", Plain, "PT/"},
        {"KATIA", Plain, "KT/KX"},
        {"PARTIAL", Plain, "PRXL/PRTL"},
        {"CHRISTIAN", Plain, "KRSXN/KRSTN"},
        {"KANTIAN", Plain, "KNTN/"},
        {"EQUATION", Plain, "AKJN/"},
        {"TIA", Plain, "T/"},
        {"DEUTSCH", Plain, "TX/"},
        {"KLATSCH", Plain, "KLTX/"},
        {"NIETZSCHE", Plain, "NX/"},
    });
}

TEST(Metaphone3PToZ, TH)
{
    expectKeys({
        {"THIN", Plain, "0N/"},
        {"POTHOLE", Plain, "PTL/"},
        {"POSTHUMOUS", Plain, "PSXMS/"},
        {"SOUTHOLD", Plain, "S0LT/"},
        {"EASTHAM", Plain, "ASTM/"},
        {"GOTHAM", Plain, "K0M/"},
        {"NUTHATCH", Plain, "NTX/"},
        {"THATCH", Plain, "0X/"},
        {"ESTHER", Plain, "ASTR/"},
        {"MATTHEW", Plain, "M0/"},
        {"OTTHA", Plain, "AT0/"},
        {"THOMAS", Plain, "TMS/"},
        {"THOMA", Plain, "0M/"},
        {"THOM", Plain, "TM/"},
        {"VAN THIEL", Plain, "FNTL/"},
        {"VANTHIEL", Plain, "FN0L/"},
        {"SCHMITH", Plain, "XMT/"},
        {"CLOTHES", Plain, "KLS/"},
    });
}

TEST(Metaphone3PToZ, W)
{
    expectKeys({
        {"W", Plain, "/"},
        {"WRITE", Plain, "RT/"},
        {"UPWRAP", Plain, "APRP/"},
        {"MARKOWITZ", Plain, "MRKTS/MRKFX"},
        {"MARKOWITZ", Vowels, "MARKATS/MARKAFAX"},
        {"WITZ", Vowels, "ATS/FAX"},
        {"WATER", Plain, "ATR/"},
        {"WEBER", Plain, "APR/FPR"},
        {"WEBER", Exact, "ABR/VBR"},
        {"WEBER", Vowels, "APAR/FAPAR"},
        {"WHO", Plain, "H/"},
        {"WHO", Vowels, "HA/"},
        {"WHOOP", Plain, "AP/"},
        {"WHAT", Plain, "AT/"},
        // a WH inside the word is silent
        {"NARWHAL", Plain, "NRL/"},
        {"WHEAD", Plain, "HT/"},
        {"KOWALEWSKI", Plain, "KLSK/KLFSK"},
        {"SCHWARTZ", Plain, "XRTS/XFRTS"},
        {"TWE", Vowels, "TA/"},
        {"TWES", Vowels, "TS/"},
    });
}

TEST(Metaphone3PToZ, X)
{
    expectKeys({
        {"X", Plain, "S/"},
        {"XAVIER", Plain, "SFR/"},
        {"XIAO", Plain, "X/"},
        // every X of an XU word
        {"XUXA", Plain, "XX/"},
        {"AXENO", Plain, "ASN/"},
        {"LUXURY", Plain, "LKJR/"},
        {"LUXURY", Exact, "LGJR/"},
        {"TEIXEIRA", Plain, "TXR/"},
        {"OAXACA", Plain, "AHK/"},
        {"SEXUAL", Plain, "SKXL/SKSL"},
        {"SEXUAL", Vowels, "SAKXAL/SAKSAL"},
        {"BORDEAUX", Plain, "PRT/"},
        {"PRIX", Plain, "PRKS/"},
        {"ROUX", Plain, "R/"},
        {"EXCITE", Plain, "AKST/"},
        {"AXS", Plain, "AKS/"},
        {"TAXI", Plain, "TKS/"},
    });
}

TEST(Metaphone3PToZ, Z)
{
    expectKeys({
        {"PIZZA", Plain, "PTS/PS"},
        {"PIZZAS", Plain, "PSS/"},
        {"RAZZ", Plain, "RS/"},
        {"AZURE", Plain, "AJR/ASR"},
        {"LAZURE", Plain, "LSR/"},
        {"ZSA", Plain, "J/S"},
        {"BRAZIER", Plain, "PRJR/PRSR"},
        {"VIZIER", Plain, "FSR/"},
        {"RENDEZVOUS", Plain, "RNTF/"},
        {"NAZI", Plain, "NTS/"},
        {"NAZIS", Plain, "NSS/"},
        {"MOZART", Plain, "MTSRT/"},
        {"FITZ", Plain, "FTS/"},
        {"SCHULZE", Plain, "XLTS/"},
        {"SCHMOZE", Plain, "XMS/"},
        {"ZEIT", Plain, "ST/"},
        {"AZEIT", Plain, "ATST/"},
        {"ZHIVAGO", Plain, "JFK/"},
    });
}

} // namespace

// White-box access to the name test of the initial W.
struct Metaphone3Probe
{
    static bool isWNameWithV(const char *word)
    {
        Metaphone3 m;
        m.word = QLatin1String(word);
        m.length = m.word.size();
        return m.isWNameWithV();
    }
};

namespace {

TEST(Metaphone3PToZ, WNamesWithV)
{
    // The first, middle and last name of each list, longer forms, and the fixed prefixes.
    for (const char *word :
         {"WADA",         "WIKE",       "WYSS",        "WAGAR",       "WIESE",       "WYMER",
          "WACKER",       "WEXLER",     "WYSONG",      "WACHTEL",     "WIDEMAN",     "WYSOCKI",
          "WAGGENER",     "WESTHOFF",   "WOLFGRAM",    "WALKOWIAK",   "WHISENANT",   "WOJTOWICZ",
          "WAGUESPACK",   "WESTERBERG", "WUNDERLICH",  "WEBERS",      "WOLFSKILL",   "WEE",
          "WIXOM",        "WAX",        "WALDSCHMIDT", "WEINGARTNER", "WINEBRENNER", "WOLFENBARGER",
          "WOJCIECHOWSKI"})
        EXPECT_TRUE(Metaphone3Probe::isWNameWithV(word)) << word;
    // Too short, between or beyond the names, cut short, not at the start, not upper case.
    for (const char *word : {"", "W", "WE", "WAD", "WACA", "WZZZ", "WYSR", "WAGAQ", "WYSONF",
                             "WALDSCHMID", "WOJCIECHOWSK", "AWEBER", "weber"})
        EXPECT_FALSE(Metaphone3Probe::isWNameWithV(word)) << word;
}

} // namespace
