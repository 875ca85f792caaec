/*
 * Checks the table that turns a code point into ASCII text, partly through its lookup function and
 * partly by walking its pages directly. A page covers 256 code points. The answer has two kinds of
 * nothing: a null entry means that the character is unknown, an empty one that it is dropped.
 */
#include "UnidecodeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class UnidecodeTableTest : public ::testing::Test
{
protected:
    // The table is built once, before the suite's first test, since the lookups and the page walk
    // need it.
    static void SetUpTestSuite() { ASSERT_TRUE(buildUnidecodePages()); }
};

TEST_F(UnidecodeTableTest, TellingRows)
{
    const struct
    {
        char32_t codePoint;
        const char *entry;
    } rows[] = {
        {0x00A0, " "},     {0x00A2, "C/"},    {0x00A3, "PS"},
        {0x00A4, "$?"},    {0x00A9, "(c)"},   {0x00AD, ""},
        {0x00BC, " 1/4 "}, {0x00BD, " 1/2 "}, {0x00BE, " 3/4 "},
        {0x00C6, "AE"},    {0x00D7, "x"},     {0x00DF, "ss"},
        {0x00E9, "e"},     {0x00FE, "th"},    {0x0416, "Zh"},
        {0x044F, "ia"},    {0x03B1, "a"},     {0x05D0, "A"},
        {0x0627, ""},      {0x0628, "b"},     {0x1E9E, "Ss"},
        {0x2026, "..."},   {0x2028, "\n"},    {0x2029, "\n\n"},
        {0x20AC, "EUR"},   {0x2122, "(tm)"},  {0x2460, "1"},
        {0x3042, "a"},     {0x4E00, "Yi "},   {0x722B, "Tsumekanmuri "},
        {0xAC00, "ga"},    {0xFB01, "fi"},    {0xFF21, "A"},
        {0x1D400, "A"},    {0x1F100, "0."},   {0x1F110, "(A)"},
    };
    for (const auto &row : rows) {
        const char *entry = unidecodeEntry(row.codePoint);
        ASSERT_NE(entry, nullptr) << std::hex << unsigned(row.codePoint);
        EXPECT_STREQ(entry, row.entry) << std::hex << unsigned(row.codePoint);
    }
}

TEST_F(UnidecodeTableTest, CodePointsWithoutEntry)
{
    // A null entry in a present page, the end of a short page, absent pages, and everything past
    // the last page.
    for (char32_t codePoint : std::initializer_list<char32_t>{
             0x1F600, 0x02FF, 0x0800, 0x08FF, 0xD800, 0xDFFF, 0x2F00, 0x4D00, 0x1F6FF, 0x1F700,
             0x20000, 0xF0000, 0x10FFFF, 0xFFFFFFFF})
        EXPECT_EQ(unidecodeEntry(codePoint), nullptr) << std::hex << unsigned(codePoint);
}

TEST_F(UnidecodeTableTest, PagesAndEntriesKeepTheirBounds)
{
    // The ranges below leave 256 - (4 + 4 + 26 + 7 + 33) = 182 pages under 0x100; the six high
    // ones bring that to the 188 expected at the end.
    std::set<int> absent = {0x08, 0x2B, 0x2D, 0x2F};
    for (int p = 0x19; p <= 0x1C; ++p)
        absent.insert(p);
    for (int p = 0x34; p <= 0x4D; ++p)
        absent.insert(p);
    for (int p = 0xA5; p <= 0xAB; ++p)
        absent.insert(p);
    for (int p = 0xD8; p <= 0xF8; ++p)
        absent.insert(p);
    // A page number is the code point divided by 256, so 0x1F1 holds U+1F100 to U+1F1FF.
    const std::set<int> high = {0x1D4, 0x1D5, 0x1D6, 0x1D7, 0x1F1, 0x1F6};

    int present = 0;
    for (int page = 0; page < kUnidecodePageCount; ++page) {
        const bool expected = page < 0x100 ? !absent.count(page) : high.count(page) > 0;
        // An assert, since the loop below would otherwise index a null page.
        ASSERT_EQ(unidecodePages[page] != nullptr, expected) << std::hex << page;
        if (!expected)
            continue;
        ++present;
        // A present page has all 256 slots, with null in those that have no entry.
        for (int i = 0; i < 256; ++i) {
            const char *entry = unidecodePages[page][i];
            if (!entry)
                continue;
            const std::string text(entry);
            EXPECT_LE(text.size(), std::size_t(kUnidecodeMaxEntryLength));
            // Besides printable ASCII only a newline may occur, as U+2028 and U+2029 produce.
            for (char c : text)
                EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\n') << std::hex << page * 256 + i;
        }
    }
    EXPECT_EQ(present, 188);

    // Below U+00A0 every entry is empty: control characters are dropped, not unknown.
    for (char32_t codePoint = 0; codePoint < 0xA0; ++codePoint)
        ASSERT_STREQ(unidecodeEntry(codePoint), "") << std::hex << unsigned(codePoint);
}

} // namespace
