// Settings elements: what saveXML writes reads back the same, whatever the text holds.

#include <pelquora/SettingsReads.h>
#include <pelquora/XMLNode.h>
#include <pelquora/XmlOutStream.h>
#include <pelquora/XmlTools.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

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

// What a document may hold, and what its text and values read as.
TEST(XmlTest, DocumentsReadAsXmlSays)
{
    const struct
    {
        const char *xml;
        QString value, text; // of the attribute v and of the element
    } cases[] = {
        {"<?xml version='1.0' encoding='ISO-8859-1'?>\n<!-- c --><!DOCTYPE A><?pi x?>"
         "<A v='1'>t</A>\n<!-- after --><?pi?>\n",
         "1", "t"},
        {"\uFEFF<A v=\"it's\"/>", "it's", ""},
        // The text is decoded already: what the declaration names is not applied again.
        {"<?xml version='1.0' encoding='ISO-8859-1'?><A v='\u00e9\u5317'/>", "\u00e9\u5317", ""},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><A>\U0001F600</A>", "", "\U0001F600"},
        {"<A v='a\tb\r\nc\rd\ne'/>", "a b c d e", ""},
        {"<A v='&#9;&#x41;&lt;&amp;&#128512;'/>", "\tA<&\U0001F600", ""},
        {"<A>a\r\nb\rc<!-- x -->d<![CDATA[<&>\r\n]]>&gt;<B>in B</B>e</A>", "", "a\nb\ncd<&>\n>e"},
        {"<p:A xmlns:p='urn:x' xmlns='urn:y' p:v='2'/>", "2", ""},
        {"<A xmlns:v='urn:v' v='1'/>", "1", ""},
        // A declared default is the value of an attribute not given, and the value of a
        // declared type other than CDATA has its blanks collapsed.
        {"<!DOCTYPE A [<!ATTLIST A v CDATA ' 1  2 ' w CDATA 'x'>]><A w='y'/>", " 1  2 ", ""},
        {"<!DOCTYPE A [<!ATTLIST A v NMTOKENS #IMPLIED>]><A v=' 1   2  '/>", "1 2", ""},
        {"<!DOCTYPE A [<!ATTLIST A v NMTOKENS ' 1   2  '>]><A/>", "1 2", ""},
        // Kept where a conversion from UTF-8 or UTF-16 would take it for a byte-order mark.
        {"<A v='&#xFEFF;X'>&#xFEFF;na&#xFEFF;me</A>", QChar(0xFEFF) + QStringLiteral("X"),
         QChar(0xFEFF) + QStringLiteral("na") + QChar(0xFEFF) + QStringLiteral("me")},
        {"<!DOCTYPE A [<!ENTITY e \"&#38;#60;\">]><A v='&#38;lt;'>&e;</A>", "&lt;", "<"},
    };
    for (const auto &c : cases) {
        QString error;
        const XMLNode node = XMLNode::parseString(QString::fromUtf8(c.xml), &error);
        ASSERT_EQ(node.name(), QStringLiteral("A")) << c.xml << ": " << error.toStdString();
        EXPECT_EQ(xmltoa(node.getAttribute("v"), QString()), c.value) << c.xml;
        EXPECT_EQ(node.text(), c.text) << c.xml;
        EXPECT_EQ(node.getAttribute("xmlns"), nullptr) << c.xml;
    }
}

// How an element reads: its name, its attributes in the order given, its text gathered, then
// its children, one line each.
struct Reading
{
    QString head, text, children;
    QString whole() const
    {
        return head + (text.isEmpty() ? QString() : QStringLiteral("text %1\n").arg(text)) +
               children + QStringLiteral(">\n");
    }
};

// The document element as Qt's own reader reads it; empty when that reader refuses it.
QString qtReading(const QString &xml)
{
    std::vector<Reading> open;
    QString whole;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            open.push_back({QStringLiteral("<%1\n").arg(reader.name()), {}, {}});
            for (const QXmlStreamAttribute &a : reader.attributes())
                open.back().head += QStringLiteral("%1=%2\n").arg(a.name(), a.value());
            break;
        case QXmlStreamReader::Characters:
            open.back().text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            whole = open.back().whole();
            open.pop_back();
            if (!open.empty())
                open.back().children += whole;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? QString() : whole;
}

QString ownReading(const XMLNode &node, const QStringList &names)
{
    Reading reading{QStringLiteral("<%1\n").arg(node.name()), node.text(), {}};
    for (const QString &name : names) {
        if (const char16_t *value = node.getAttribute(name.toUtf8().constData()))
            reading.head += QStringLiteral("%1=%2\n").arg(name, QString::fromUtf16(value));
    }
    for (int i = 0; i < node.nChildNode(); ++i)
        reading.children += ownReading(node.getChildNode(i), names);
    return reading.whole();
}

// Random elements, their values and text made of every kind of character and reference, in
// quotes of both kinds, with CDATA sections and comments: each reads as Qt's reader reads it.
TEST(XmlTest, RandomDocumentsReadAsQtsReaderReadsThem)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString pieces[] = {
        QStringLiteral("a"),     QStringLiteral(" "),      QStringLiteral("\t"),
        QStringLiteral("\r\n"),  QStringLiteral("\r"),     QStringLiteral("\n"),
        QStringLiteral("&amp;"), QStringLiteral("&lt;"),   QStringLiteral("&#9;"),
        QStringLiteral("&#xA;"), QStringLiteral("&#13;"),  QStringLiteral("é北\U0001F600"),
        QStringLiteral(">"),     QStringLiteral("&quot;"), QStringLiteral("&apos;"),
    };
    const auto someText = [&] {
        QString text;
        for (int n = pick(5); n > 0; --n)
            text += pieces[pick(int(std::size(pieces)))];
        return text;
    };
    const QStringList names{QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("x")};
    for (int round = 0; round < 1000; ++round) {
        QString xml;
        std::function<void(int)> element = [&](int depth) {
            const QString tag = QStringLiteral("e%1").arg(pick(3));
            xml += QLatin1Char('<') + tag;
            for (const QString &name : names) {
                const QLatin1String quote(pick(2) ? "'" : "\"");
                if (pick(2))
                    xml += (pick(2) ? QStringLiteral("\n ") : QStringLiteral(" ")) + name +
                           QLatin1Char('=') + quote + someText() + quote;
            }
            if (depth == 3 || !pick(3)) {
                xml += QStringLiteral("/>");
                return;
            }
            xml += QLatin1Char('>');
            for (int n = pick(5); n > 0; --n) {
                switch (pick(4)) {
                case 0:
                    element(depth + 1);
                    break;
                case 1:
                    xml += QStringLiteral("<![CDATA[") + someText() + QStringLiteral("]]>");
                    break;
                case 2:
                    xml += QStringLiteral("<!--") + someText() + QStringLiteral("-->");
                    break;
                default:
                    xml += someText();
                    break;
                }
            }
            xml += QStringLiteral("</") + tag + QLatin1Char('>');
        };
        element(0);
        const QString qt = qtReading(xml);
        ASSERT_FALSE(qt.isEmpty()) << xml.toStdString();
        QString error;
        const XMLNode node = XMLNode::parseString(xml, &error);
        ASSERT_FALSE(node.isEmpty()) << xml.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(ownReading(node, names).toStdString(), qt.toStdString()) << xml.toStdString();
    }
}

// Anything after the element but blanks, comments and processing instructions is refused, a
// NUL and what follows it included; so is what no XML reader would take.
TEST(XmlTest, MalformedDocumentsAreRefused)
{
    const QString nul(QChar(0));
    const QString cases[] = {
        QStringLiteral("<A/>") + nul + QStringLiteral(" junk <<<"),
        QStringLiteral("<A></A>\n") + nul,
        QStringLiteral("<A/>junk"),
        QStringLiteral("<A/><B/>"),
        QStringLiteral("junk<A/>"),
        QStringLiteral("<A v='1' v=\"2\"/>"),
        QStringLiteral("<A v='1'w='2'/>"),
        QStringLiteral("<A v=1/>"),
        QStringLiteral("<A v='<'/>"),
        QStringLiteral("<A v='&'/>"),
        QStringLiteral("<A v='&#0;'/>"),
        QStringLiteral("<A v='&#xD800;'/>"),
        QStringLiteral("<A v='&#x110000;'/>"),
        QStringLiteral("<A>&undeclared;</A>"),
        QStringLiteral("<A>]]></A>"),
        QStringLiteral("<A><B></A></B>"),
        QStringLiteral("<A><!-- open</A>"),
        QStringLiteral("<A><!-- a -- b --></A>"),
        QStringLiteral("<A/><!-- a ---->"),
        QStringLiteral(" <?xml version='1.0'?><A/>"),
        QStringLiteral("<A><?xml version='1.0'?></A>"),
        QStringLiteral("<A"),
        QStringLiteral("<A>"),
        QStringLiteral("<!-- only a comment -->"),
        QStringLiteral("<?XML version='1.0'?><A/>"),
        QStringLiteral("<?xml version='1.0' standalone='maybe'?><A/>"),
        QStringLiteral("<?xml encoding='UTF-8'?><A/>"),
        QStringLiteral("<?xml version='1.0' standalone='yes' encoding='UTF-8'?><A/>"),
        QStringLiteral("<!DOCTYPE A [<!DUNNO x>]><A/>"),
        QStringLiteral("<!DOCTYPE A [<!ATTLIST A v BOGUS #IMPLIED>]><A/>"),
        QStringLiteral("<!DOCTYPE A [<!ELEMENT A (>]><A/>"),
        QStringLiteral("<!DOCTYPE A [<!NOTATION n>]><A/>"),
        QStringLiteral("<!DOCTYPE A [<![INCLUDE[<!ENTITY e 'x'>]]>]><A/>"),
        QStringLiteral("<!DOCTYPE A PUBLIC '{}' 'x.dtd'><A/>"),
        QStringLiteral("<!DOCTYPE A [<!ENTITY e ']]>'>]><A>&e;</A>"),
        QStringLiteral("\uFEFF\uFEFF<A/>"),
        QStringLiteral("<\u2000A/>"),
        QStringLiteral("<A \u3000='1'/>"),
        QStringLiteral("<\u0300/>"),
    };
    for (const QString &text : cases) {
        QString error;
        EXPECT_TRUE(XMLNode::parseString(text, &error).isEmpty()) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
    QString error;
    XMLNode::parseString(QStringLiteral("<A>\n</A>\n") + nul + QStringLiteral(" junk"), &error);
    EXPECT_EQ(error, QStringLiteral("line 3, column 1: a character that XML cannot hold (U+0000)"));
    XMLNode::parseString(QStringLiteral("<A/>\r\n junk"), &error);
    EXPECT_EQ(error, QStringLiteral("line 2, column 2: text after the element"));
}

// Entities declared in the document expand in text and values, and may refer to each other;
// what they expand to is bounded, so that a small file cannot make the reader hold gigabytes.
TEST(XmlTest, EntitiesExpandWithinABound)
{
    const QString doctype =
        QStringLiteral("<!DOCTYPE A [\n<!ELEMENT A ANY>\n<!ATTLIST A v CDATA '>'>\n"
                       "<!ENTITY name 'Smith &amp; Sons'>\n<!ENTITY both \"&name;, &name;\">\n"
                       "<!ENTITY lines 'a\nb'>\n<!ENTITY name 'redeclared'>\n]>\n");
    QString error;
    XMLNode node = XMLNode::parseString(
        doctype + QStringLiteral("<A v='&both;|&lines;'>&both;|&lines;</A>"), &error);
    ASSERT_FALSE(node.isEmpty()) << error.toStdString();
    EXPECT_EQ(xmltoa(node.getAttribute("v"), QString()),
              QStringLiteral("Smith & Sons, Smith & Sons|a b"));
    EXPECT_EQ(node.text(), QStringLiteral("Smith & Sons, Smith & Sons|a\nb"));

    // An entity of 4,000 characters, referenced more often than the bound allows.
    const QString big = QStringLiteral("x").repeated(4000);
    const int within = int(XMLNode::maxExpandedLength / 4001) - 100;
    node = XMLNode::parseString(QStringLiteral("<!DOCTYPE A [<!ENTITY e '%1'>]><A>%2</A>")
                                    .arg(big, QStringLiteral("&e;").repeated(within)),
                                &error);
    ASSERT_FALSE(node.isEmpty()) << error.toStdString();
    EXPECT_EQ(node.text().size(), qsizetype(within) * 4000);

    // An entity that expands to nothing costs its reference, and each reference that an
    // entity holds costs again on every use, as each use reads it again.
    const QString nothing =
        QStringLiteral("<!DOCTYPE A [<!ENTITY z ''><!ENTITY z1 '%1'><!ENTITY z2 '%2'>]><A>%3</A>");
    const QString tenThousandZ = QStringLiteral("&z;").repeated(10000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(
        XMLNode::parseString(
            nothing.arg(tenThousandZ, QString(), QStringLiteral("&z1;").repeated(1000)), &error)
            .name(),
        QStringLiteral("A"))
        << error.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);

    // Markup in an entity is read where the entity is used.
    node = XMLNode::parseString(
        QStringLiteral("<!DOCTYPE A [<!ENTITY m '<B v=\"1\">b</B>'>]><A>a&m;</A>"), &error);
    ASSERT_EQ(node.nChildNode(), 1) << error.toStdString();
    EXPECT_EQ(node.text(), QStringLiteral("a"));
    EXPECT_EQ(node.getChildNode(0).name(), QStringLiteral("B"));
    EXPECT_EQ(node.getChildNode(0).text(), QStringLiteral("b"));
    EXPECT_EQ(xmltoa(node.getChildNode(0).getAttribute("v"), QString()), QStringLiteral("1"));

    QString laughs = QStringLiteral("<!DOCTYPE A [<!ENTITY l0 'ha'>");
    for (int i = 1; i <= 40; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 '&l%2;&l%2;'>").arg(i).arg(i - 1);
    QString deepChain = QStringLiteral("<!DOCTYPE A [<!ENTITY c0 'x'>");
    for (int i = 1; i <= 300; ++i)
        deepChain += QStringLiteral("<!ENTITY c%1 '&c%2;'>").arg(i).arg(i - 1);
    const QString bound = QStringLiteral("the entities expand to more than 64 MiB");
    const struct
    {
        QString text;
        QString reason;
    } refused[] = {
        {QStringLiteral("<!DOCTYPE A [<!ENTITY e '%1'>]><A>%2</A>")
             .arg(big, QStringLiteral("&e;").repeated(20000)),
         bound},
        {QStringLiteral("<!DOCTYPE A [<!ENTITY e '%1'>]><A v='%2'/>")
             .arg(big, QStringLiteral("&e;").repeated(20000)),
         bound},
        {laughs + QStringLiteral("]><A>&l40;</A>"), bound},
        // Refused at the default, before it is expanded.
        {laughs + QStringLiteral("<!ATTLIST A v CDATA '&l40;'>]><A/>"), bound},
        {nothing.arg(tenThousandZ, QStringLiteral("&z1;").repeated(10000),
                     QStringLiteral("&z2;").repeated(10000)),
         bound},
        {QStringLiteral("<!DOCTYPE A [<!ENTITY a '&b;'><!ENTITY b '&a;'>]>\n<A>&a;</A>"),
         QStringLiteral("line 2, column 4: recursive entity reference")},
        {deepChain + QStringLiteral("]><A>&c300;</A>"),
         QStringLiteral("the entities nest deeper than 256")},
        {QStringLiteral("<!DOCTYPE A [<!ENTITY f SYSTEM 'file:///etc/passwd'>]><A>&f;</A>"),
         QStringLiteral("the entity 'f' is external")},
    };
    for (const auto &c : refused) {
        clock.start();
        EXPECT_TRUE(XMLNode::parseString(c.text, &error).isEmpty()) << c.reason.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_LT(clock.elapsed(), 10000) << c.reason.toStdString();
    }
}

// What expat takes but a settings file may not hold: names that are one without their
// prefixes, a name that begins with its colon, parameter entities, and references that expat
// would pass over.
TEST(XmlTest, WhatASettingsFileMayNotHoldIsRefusedWithItsReason)
{
    const struct
    {
        const char *xml;
        const char *reason;
    } cases[] = {
        {"<A maxLength='8' a:maxLength='1'/>", "the attribute 'maxLength' is given twice"},
        {"<A a:maxLength='8' b:maxLength='1'/>", "the attribute 'maxLength' is given twice"},
        {"<!DOCTYPE A [<!ATTLIST A a:v CDATA '1'>]><A v='2'/>", "the attribute 'v' is given twice"},
        {"<A :prefix='Q'/>", "line 1, column 1: the name ':prefix' begins with a colon"},
        {"<A>\n<:B/></A>", "line 2, column 1: the name ':B' begins with a colon"},
        {"<!DOCTYPE A [<!ENTITY % p '<!ATTLIST A v CDATA \"1\">'>]><A/>",
         "the parameter entity 'p', which a settings file cannot use"},
        // Expat passes over these references where declarations are not read.
        {"<!DOCTYPE A SYSTEM 'a.dtd'><A v='&e;'/>",
         "line 1, column 34: the entity 'e' is not declared in the document"},
        {"<!DOCTYPE A [%p;<!ENTITY f '&e;'>]><A>&f;</A>", "the entity 'e' is not declared"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(XMLNode::parseString(QString::fromUtf8(c.xml), &error).isEmpty()) << c.xml;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    // Each element holds the defaults that it takes, which add to the document as entities do:
    // within the same bound, and past it refused at the element that would pass it, not after
    // some gigabytes of copies. An attribute list declares its attributes in a time that grows
    // with their number squared, and a settings element has a few. (The 63rd element would pass
    // the bound.)
    const QString oneMegabyte(1 << 20, QLatin1Char('y'));
    const QString defaults = QStringLiteral("<!DOCTYPE A [<!ATTLIST x v CDATA '%1'>]><A>%2</A>");
    QString error;
    EXPECT_FALSE(
        XMLNode::parseString(defaults.arg(oneMegabyte, QStringLiteral("<x/>").repeated(62)), &error)
            .isEmpty())
        << error.toStdString();
    EXPECT_TRUE(XMLNode::parseString(
                    defaults.arg(oneMegabyte, QStringLiteral("<x/>").repeated(100000)), &error)
                    .isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String(
        "column 1048866: the defaults of the attribute lists add more than 64 MiB, which a "
        "settings file cannot hold")))
        << error.toStdString();
    QString declarations;
    for (int i = 0; i < 1000000; ++i)
        declarations += QStringLiteral(" d%1 CDATA '1'").arg(i);
    EXPECT_TRUE(XMLNode::parseString(
                    QStringLiteral("<!DOCTYPE A [<!ATTLIST A%1>]><A/>").arg(declarations), &error)
                    .isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("the attribute lists declare more than 10000 "
                                             "attributes, more than a settings file needs")))
        << error.toStdString();

    // A long name is quoted in part, cut where a character begins.
    XMLNode::parseString(
        QStringLiteral("<A a:%1='1' b:%1='2'/>").arg(QStringLiteral("\u00e9").repeated(100000)),
        &error);
    EXPECT_EQ(error, QStringLiteral("line 1, column 1: the attribute '%1…' is given twice")
                         .arg(QStringLiteral("\u00e9").repeated(20)));
}

namespace {

// An element of n attributes and n children.
QString elementOfMany(int n, const QString &lastAttribute = QString())
{
    QString attributes, children;
    for (int i = 0; i < n; ++i) {
        attributes += QStringLiteral(" a%1='%1'").arg(i);
        children += QStringLiteral("<c>%1</c>").arg(i);
    }
    return QStringLiteral("<A") + attributes + lastAttribute + QStringLiteral(">") + children +
           QStringLiteral("</A>");
}

// The best of three times of reading the document, in nanoseconds.
qint64 readingTime(const QString &document)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        const XMLNode node = XMLNode::parseString(document, &error);
        EXPECT_FALSE(node.isEmpty()) << error.toStdString();
        best = std::min(best, clock.nsecsElapsed());
    }
    return best;
}

} // namespace

// An element's attributes and children read in time linear in their number: a name given twice
// is found by a hash, and a look-up does not scan the attributes. Four times as many take about
// four times as long, where a scan of those read so far takes sixteen times as long; the two
// times are taken in the same run, so the machine's speed does not count.
TEST(XmlTest, AnElementOfManyAttributesOrChildrenReadsInLinearTime)
{
    constexpr int n = 80000;
    const QString document = elementOfMany(n);
    QString error;
    const XMLNode node = XMLNode::parseString(document, &error);
    ASSERT_FALSE(node.isEmpty()) << error.toStdString();
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(xmltoi(node.getAttribute(QByteArray("a" + QByteArray::number(i))), -1), i);
    EXPECT_EQ(fromXMLSL(node).size(), n);
    EXPECT_TRUE(
        XMLNode::parseString(elementOfMany(n, QStringLiteral(" a0='x'")), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("'a0' is given twice"))) << error.toStdString();

    const qint64 quarter = readingTime(elementOfMany(n / 4));
    const qint64 whole = readingTime(document);
    EXPECT_LT(whole, 10 * quarter)
        << "a quarter " << quarter << " ns, the whole " << whole << " ns";
}

// An element without attributes or children takes a few tens of bytes once read, whatever
// the size of the file: its name is held once for all, its slot in its parent's list is all it
// takes. Measured by what the C library holds, which a sanitizer's allocator does not tell.
TEST(XmlTest, AnEmptyElementTakesAFewTensOfBytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#endif
#endif
    constexpr int n = 250000;
    const QString document =
        QStringLiteral("<r>") + QStringLiteral("<a/>").repeated(n) + QStringLiteral("</r>");
    // Small blocks, and large ones mapped on their own.
    const auto held = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t before = held();
    const XMLNode node = XMLNode::parseString(document);
    const std::size_t after = held();
    ASSERT_EQ(node.nChildNode(), n);
    EXPECT_LT(double(after - before) / n, 48.0);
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

// What an action never read of its element, and the values it could not convert, each told in
// one warning, in the element's order.
TEST(XmlTest, SettingsReadsTellWhatWasNeverReadAndWhatCouldNotBeRead)
{
    const XMLNode node = XMLNode::parseString(QStringLiteral(
        "<A version='2.08' mincount='2' minCount='3' n='4x' f='0,99' b='yes' e='' s='text' "
        "ok=' 7 '><c>kept</c><column>x</column><column>y</column><note/></A>"));
    const XMLNode other = XMLNode::parseString(QStringLiteral("<B unread='1'/>"));
    // Read before the record exists: not noted.
    xmltoi(node.getAttribute("mincount"), 0);
    SettingsReads reads;
    node.getAttribute("version");
    EXPECT_EQ(xmltoi(node.getAttribute("minCount"), 42), 3);
    EXPECT_EQ(xmltoi(node.getAttribute("n"), 8), 8);
    EXPECT_EQ(xmltof(node.getAttribute("f"), 0.93), 0.93);
    EXPECT_EQ(xmltob(node.getAttribute("b"), 0), 0);
    EXPECT_EQ(xmltoi(node.getAttribute("e"), 5), 5);
    EXPECT_EQ(xmltoa(node.getAttribute("s"), QString()), QStringLiteral("text"));
    EXPECT_EQ(xmltoi(node.getAttribute("ok"), 0), 7);
    EXPECT_EQ(xmltoi(node.getAttribute("absent"), 1), 1);
    EXPECT_EQ(fromXMLSL(node), QStringList{QStringLiteral("kept")});
    other.getAttribute("n");
    EXPECT_EQ(reads.warnings(QStringLiteral("A"), node),
              (QStringList{
                  QStringLiteral("A: 'mincount' is not one of its settings; it is ignored"),
                  QStringLiteral("A: n='4x' is not a whole number; 8 is used"),
                  QStringLiteral("A: f='0,99' is not a number; 0.93 is used"),
                  QStringLiteral("A: b='yes' is not a flag (1 or 0); 0 is used"),
                  QStringLiteral("A: e='' is not a whole number; 5 is used"),
                  QStringLiteral("A: <column> is not one of its settings; it is ignored"),
                  QStringLiteral("A: <note> is not one of its settings; it is ignored"),
              }));
    EXPECT_EQ(reads.warnings(QStringLiteral("B"), other),
              QStringList{QStringLiteral("B: 'unread' is not one of its settings; it is ignored")});
    {
        // A record made inside another takes the reads while it lives.
        SettingsReads inner;
        xmltoi(other.getAttribute("unread"), 0);
        EXPECT_TRUE(inner.warnings(QStringLiteral("B"), other).isEmpty());
    }
    EXPECT_EQ(reads.warnings(QStringLiteral("B"), other).size(), 1);
}

// A flag is read as 1 or 0 whatever whole number or "true" or "false" it holds, and each value
// other than 1 and 0 is told, with the flag it acts as.
TEST(XmlTest, SettingsReadsTellOfFlagsThatAreNotOneOrZero)
{
    const struct
    {
        const char *value;
        char flag;
        const char *warning; // none: nothing to tell
    } cases[] = {
        {"1", 1, nullptr},           {" 0 ", 0, nullptr},
        {"01", 1, nullptr},          {"2", 1, "it acts as 1"},
        {"-1", 1, "it acts as 1"},   {"true", 1, "it acts as 1"},
        {"TRUE", 1, "it acts as 1"}, {"False", 0, "it acts as 0"},
        {"yes", 1, "1 is used"},     {"2147483648", 1, "1 is used"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const XMLNode node =
            XMLNode::parseString(QStringLiteral("<A b='%1'/>").arg(QLatin1String(c.value)));
        SettingsReads reads;
        EXPECT_EQ(xmltob(node.getAttribute("b"), 1), c.flag);
        const QStringList expected =
            c.warning ? QStringList{QStringLiteral("A: b='%1' is not a flag (1 or 0); %2")
                                        .arg(QLatin1String(c.value), QLatin1String(c.warning))}
                      : QStringList{};
        EXPECT_EQ(reads.warnings(QStringLiteral("A"), node).join('\n').toStdString(),
                  expected.join('\n').toStdString());
    }
}

// A number read outside the items or the bounds of its setting's range is told, with what the
// range says the action does with it; one within it, one of another kind than the range's, and
// one that could not be read are not.
TEST(XmlTest, SettingsReadsTellOfNumbersOutsideTheirRange)
{
    SettingRange items;
    items.items = {0, 1, 2};
    items.outside = QStringLiteral("it acts as 0");
    SettingRange least;
    least.least = 1;
    least.below = QStringLiteral("it acts as 1");
    SettingRange most;
    most.kind = SettingRange::Kind::Number;
    most.most = 2.5;
    most.above = QStringLiteral("it acts as 2.5");
    most.notANumber = QStringLiteral("nothing happens");
    SettingRange both = most;
    both.least = 0;
    both.below = QStringLiteral("it acts as 0");
    const SettingRanges ranges = {{"i", items}, {"l", least}, {"m", most}, {"b", both}};

    const auto told = [](const char *attribute, const char *what) {
        return QStringLiteral("A: %1 %2").arg(QLatin1String(attribute), QLatin1String(what));
    };
    const struct
    {
        const char *attributes;
        QStringList warnings;
    } cases[] = {
        {"i='0' l='1' m='2.5' b='0'", {}},
        {"i='2' l='2147483647' m='-inf' b='1'", {}},
        {"i='3'", {told("i='3'", "is not one of 0, 1 and 2; it acts as 0")}},
        {"i=' -1 '", {told("i=' -1 '", "is not one of 0, 1 and 2; it acts as 0")}},
        {"l='0' i='1'", {told("l='0'", "is below 1; it acts as 1")}},
        {"l='-2147483648'", {told("l='-2147483648'", "is below 1; it acts as 1")}},
        {"m='2.6'", {told("m='2.6'", "is above 2.5; it acts as 2.5")}},
        {"m='NaN'", {told("m='NaN'", "is not 2.5 or less; nothing happens")}},
        {"b='-1e-300' m='inf'",
         {told("b='-1e-300'", "is not from 0 to 2.5; it acts as 0"),
          told("m='inf'", "is above 2.5; it acts as 2.5")}},
        {"b='1e300'", {told("b='1e300'", "is not from 0 to 2.5; it acts as 2.5")}},
        {"b='nan'", {told("b='nan'", "is not from 0 to 2.5; nothing happens")}},
        {"i='3x' l='0.5'",
         {told("i='3x'", "is not a whole number; 5 is used"),
          told("l='0.5'", "is not a whole number; 5 is used")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        const XMLNode node =
            XMLNode::parseString(QStringLiteral("<A %1/>").arg(QLatin1String(c.attributes)));
        SettingsReads reads;
        for (const char *whole : {"i", "l"})
            xmltoi(node.getAttribute(whole), 5);
        for (const char *number : {"m", "b"})
            xmltof(node.getAttribute(number), 5);
        EXPECT_EQ(reads.warnings(QStringLiteral("A"), node, ranges).join('\n').toStdString(),
                  c.warnings.join('\n').toStdString());
    }

    // Read by a converter of another kind than the range's, a value is not its setting's.
    const XMLNode node = XMLNode::parseString(QStringLiteral("<A i='3' b='-1'/>"));
    SettingsReads reads;
    xmltof(node.getAttribute("i"), 5);
    xmltoi(node.getAttribute("b"), 5);
    EXPECT_EQ(reads.warnings(QStringLiteral("A"), node, ranges).join('\n').toStdString(), "");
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
