// The cut of a line that the run log replaces on a terminal: by the columns that its characters
// take, and never inside one.

#include "RunLog.h"

#include <gtest/gtest.h>

namespace {

TEST(RunLogTest, ALineIsCutToTheColumnsItsCharactersTake)
{
    const struct
    {
        QString text;
        int columns;
        QString kept;
    } cases[] = {
        {"Pass 1/6: 24.35 %", 0, "Pass 1/6: 24.35 %"},
        {"Pass 1/6: 24.35 %", 17, "Pass 1/6: 24.35 %"},
        {"Pass 1/6: 24.35 %", 8, "Pass 1/6"},
        {"Köln, Zürich", 5, "Köln,"},           // two bytes, one column
        {"北京 Beijing", 3, "北"},              // wide: two columns each
        {"e\u0301te\u0301", 2, "e\u0301t"},     // a combining accent takes none, and stays
        {"\U0001F600 smile", 3, "\U0001F600 "}, // wide, and outside the BMP
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.columns));
        EXPECT_EQ(fitToColumns(c.text, c.columns).toStdString(), c.kept.toUtf8().toStdString());
    }
}

} // namespace
