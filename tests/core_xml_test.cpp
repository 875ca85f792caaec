// Settings elements: what saveXML writes reads back the same, whatever the text holds.

#include <pelquora/XMLNode.h>
#include <pelquora/XmlOutStream.h>
#include <pelquora/XmlTools.h>

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(XmlTest, AttributeTextsSurviveSavingAndLoading)
{
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("it's \"quoted\" & <marked>"),
        QStringLiteral("tab\there, line\nend, cr\r\nlf"),
        QStringLiteral("  blanks kept  "),
        QStringLiteral("Crème brûlée, 北京, \U0001F600"),
        QString(),
    };
    for (const QString &text : texts) {
        ToXMLStringTool tool;
        XmlOutStream out;
        out << "<A value='" << tool.toXML(text) << "'>";
        toXML({text, QStringLiteral("second")}, out);
        out << "</A>";
        QString error;
        XMLNode node = XMLNode::parseString(out.toQString(), &error);
        ASSERT_FALSE(node.isEmpty()) << error.toStdString();
        EXPECT_EQ(xmltoa(node.getAttribute("value"), QStringLiteral("default")), text);
        EXPECT_EQ(fromXMLSL(node), (QStringList{text, QStringLiteral("second")}));
    }
}

TEST(XmlTest, TextThatXmlCannotHoldIsRecordedUnderItsSetting)
{
    const struct
    {
        QString text;
        bool held;
    } cases[] = {
        {QStringLiteral("tab\t, lf\n, cr\r"), true},
        {QStringLiteral("\U0001F600, \uFFFD, \u007F, \u0085, \uFFFC"), true},
        {QStringLiteral("a\x01"), false},
        {QStringLiteral("\x1f"), false},
        {QString(QChar(0)), false},
        {QString(QChar(0xFFFE)), false},
        {QStringLiteral("a") + QChar(0xFFFF), false},
        {QString(QChar(0xD83D)) + QStringLiteral("x"), false},
        {QStringLiteral("x") + QChar(0xD83D), false},
        {QString(QChar(0xDE00)) + QChar(0xD83D), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(xmlCanHold(c.text), c.held) << c.text.toStdString();
        XmlOutStream out;
        toXML({QStringLiteral("plain"), c.text}, out);
        EXPECT_EQ(out.unwritableSettings(),
                  c.held ? QStringList() : QStringList{QStringLiteral("columns")});
    }
}

TEST(XmlTest, AbsentAttributesTakeTheDefaultAndEmptyOnesAreEmpty)
{
    XMLNode node =
        XMLNode::parseString(QStringLiteral("<A empty='' n='12' f='0.25' b='1' bad='x'/>"));
    EXPECT_EQ(xmltoa(node.getAttribute("empty"), QStringLiteral("default")), QString(""));
    EXPECT_EQ(xmltoa(node.getAttribute("absent"), QStringLiteral("default")),
              QStringLiteral("default"));
    EXPECT_EQ(xmltoi(node.getAttribute("n"), 3), 12);
    EXPECT_EQ(xmltoi(node.getAttribute("absent"), 3), 3);
    EXPECT_EQ(xmltoi(node.getAttribute("bad"), 3), 3);
    EXPECT_EQ(xmltof(node.getAttribute("f"), 1.0), 0.25);
    EXPECT_EQ(xmltob(node.getAttribute("b"), 0), 1);
    EXPECT_EQ(xmltob(node.getAttribute("absent"), 1), 1);
    EXPECT_TRUE(fromXMLSL(node).isEmpty());
    EXPECT_TRUE(XMLNode::emptyNode().isEmpty());
    EXPECT_EQ(XMLNode::emptyNode().getAttribute("x"), nullptr);
}

TEST(XmlTest, MalformedTextIsAnErrorWithItsLine)
{
    QString error;
    EXPECT_TRUE(XMLNode::parseString(QStringLiteral("<A>\n<B></A>"), &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 2"))) << error.toStdString();
    EXPECT_TRUE(XMLNode::parseString(QString(), &error).isEmpty());
    EXPECT_TRUE(XMLNode::parseString(QStringLiteral("<A x='1' x='2'/>"), &error).isEmpty());
}

TEST(XmlTest, ElementsNestDownToTheLimitAndNoDeeper)
{
    auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    };
    QString error;
    XMLNode node = XMLNode::parseString(nested(XMLNode::maxDepth), &error);
    ASSERT_FALSE(node.isEmpty()) << error.toStdString();
    int depth = 1;
    for (; node.nChildNode() == 1; node = node.getChildNode(0))
        ++depth;
    EXPECT_EQ(depth, XMLNode::maxDepth);

    const struct
    {
        QString text;
        const char *line;
    } tooDeep[] = {
        {nested(XMLNode::maxDepth + 1), "line 1, column"},
        {QStringLiteral("<r>\n") + nested(50000) + QStringLiteral("\n</r>"), "line 2, column"},
    };
    for (const auto &c : tooDeep) {
        EXPECT_TRUE(XMLNode::parseString(c.text, &error).isEmpty());
        EXPECT_TRUE(error.startsWith(QLatin1String(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("nested deeper than %1").arg(XMLNode::maxDepth)))
            << error.toStdString();
    }
}

TEST(XmlTest, NumbersIgnoreTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French));
    XmlOutStream out;
    out << 2.08 << " " << 1234567 << " " << -0.5 << " " << 1e-7;
    QLocale::setDefault(saved);
    EXPECT_EQ(out.toQString(), QStringLiteral("2.08 1234567 -0.5 1e-07"));
}

} // namespace
