// The five actions as the host sees them: their palette descriptors, their settings
// elements, and a save and reload that keeps every setting.

#include <pelquora/ActionItem.h>
#include <pelquora/PelquoraPluginInterface.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QPluginLoader>
#include <gtest/gtest.h>
#include <memory>

#ifndef PELQUORA_PLUGIN
#error "PELQUORA_PLUGIN names the module under test"
#endif

namespace {

// What one action is expected to answer. The same row serves all three tests as their parameter.
struct Descriptor
{
    // Passed to createAction, so it has to match the case of the plugin's switch that makes
    // typeName.
    int index;
    const char *typeName;
    QString description;
    QStringList categories;
    QStringList keywords;
    QStringList alternativeNames;
    bool parallel;
    bool fullTable;
    // Compared character for character with the saved text, so white space counts: four of the
    // rows end in a newline, DetectLang's does not.
    QString defaultElement;
    // Every setting away from its default.
    QString changedElement;
};

const Descriptor descriptors[] = {
    {0,
     "CorrectSpelling",
     "Correct spelling mistakes in text",
     {"200_Cleaning", "350_Text Mining"},
     {"correct", "spelling", "mistakes", "word", "text", "jaro", "winkler", "Damerau", "leven",
      "dice"},
     {"PelquoraPluginDorvanth.CorrectSpelling"},
     false,
     false,
     "<CorrectSpelling version='2.08' similarityType='0' lowCount='200' "
     "similarityTreshold='0.93'/>\n",
     "<CorrectSpelling similarityType='2' lowCount='7' similarityTreshold='0.5' "
     "matchAgainstMostRepresentedModality='1' maxIter='3' minRegroup='4' toCapitalLetters='0' "
     "duplicateAction='2' checkSort='0' regroupWithHeavyOnly='1' removePunctuation='0' "
     "textVar='T &amp; x' countVar='n' partitionVar='p'/>"},
    {1,
     "PhoneticEncoding",
     "Phonetic-encode a text using MetaPhone3",
     {"350_Text Mining"},
     {"phonetic", "encode", "text", "metaphone", "english", "french", "spanish"},
     {},
     true,
     false,
     "<PhoneticEncoding version='2.08'></PhoneticEncoding>\n",
     "<PhoneticEncoding encodeVowels='1' encodeExact='1' outputAlt='1' maxLength='12'>"
     "<c>a</c><c>b&amp;c</c></PhoneticEncoding>"},
    {2,
     "DetectLang",
     "Detect text language",
     {"350_Text Mining"},
     {"detect", "language", "text", "english", "french", "spanish"},
     {},
     true,
     false,
     "<DetectLang version='2.08'/>",
     "<DetectLang col='c' extendedSet='1' bestEffort='1' fixedEncoding='0' encoding='ISO_8859_1' "
     "encodingCol='e' isHTML='1' httpLanguage='' tldhint='t' langTag='l' prefix='p_'/>"},
    {3,
     "BagOfWord",
     "Structure unformatted text using bag-of-word (Author:Tavrelin)",
     {"350_Text Mining"},
     {"unformatted", "bag", "of", "word", "text", "structure", "unstructured", "stem", "stemmer"},
     {},
     false,
     true,
     "<BagOfWord version='2.08'/>\n",
     "<BagOfWord column='c' prefix='W_' mode='2' stemmer='french' language='L' tfidf='1' eol='1' "
     "minCount='3' maxWordLen='12'/>"},
    {4,
     "Transliterate",
     "Transliterate a Unicode string to a human-readable ASCII identifier",
     {"350_Text Mining"},
     {"Transliterate", "unicode", "text", "utf-8", "ascii", "identifier"},
     {},
     true,
     false,
     "<Transliterate version='2.38'/>\n",
     "<Transliterate err='2' replacement='&lt;?&gt;' prefix='T_'>\n "
     "<c>x</c><c>y</c>\n</Transliterate>\n"},
};

// GoogleTest finds this through the namespace of Descriptor and uses it to show a parameter;
// without it, a failure would show the struct as raw bytes.
void PrintTo(const Descriptor &d, std::ostream *os)
{
    *os << d.typeName;
}

// Holds one loaded plugin for the whole suite. Each test asks it for actions of its own, so no
// action's state passes from one test to the next.
class ActionDescriptorTest : public ::testing::TestWithParam<Descriptor>
{
protected:
    static void SetUpTestSuite()
    {
        // Static because QGuiApplication keeps referring to argc and argv for as long as it lives,
        // which is past the end of this function.
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        // Made before the plugin loads and before a test asks for an icon, since a QPixmap needs a
        // running QGuiApplication.
        application = new QGuiApplication(argc, argv);
        loader = new QPluginLoader(QStringLiteral(PELQUORA_PLUGIN));
        // A module that fails to load gives a null instance, and the cast passes the null on;
        // DescribesItself then stops at its first assertion.
        plugin = qobject_cast<PelquoraPluginInterface *>(loader->instance());
    }

    static void TearDownTestSuite()
    {
        // Deleting a QPluginLoader neither deletes the root object nor unloads the library, so the
        // instance goes first, while the loader can still return it. The application goes last, as
        // it was made first.
        delete loader->instance();
        delete loader;
        delete application;
    }

    // Writes the action under its own type name, the element name that the expected texts use.
    static QString save(ActionItem &action)
    {
        XmlOutStream out;
        action.saveXML(out, QString::fromLatin1(action.getTypeName()));
        return out.toQString();
    }

    // Static because GoogleTest makes a new fixture object for every test, while these have to
    // last from the suite's set-up to its tear-down.
    static QGuiApplication *application;
    static QPluginLoader *loader;
    static PelquoraPluginInterface *plugin;
};

QGuiApplication *ActionDescriptorTest::application = nullptr;
QPluginLoader *ActionDescriptorTest::loader = nullptr;
PelquoraPluginInterface *ActionDescriptorTest::plugin = nullptr;

TEST_P(ActionDescriptorTest, DescribesItself)
{
    const Descriptor &d = GetParam();
    ASSERT_NE(plugin, nullptr);
    std::unique_ptr<ActionItem> action(plugin->createAction(d.index, 0));
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->getTypeName(), d.typeName);
    EXPECT_EQ(action->getDescription(), d.description);
    EXPECT_EQ(action->getCategories(), d.categories);
    EXPECT_EQ(action->getKeywords(), d.keywords);
    EXPECT_EQ(action->getKeywords(), d.keywords); // built once, the same on every call
    EXPECT_EQ(action->getAlternativeNames(), d.alternativeNames);
    // Starts as the opposite of the expected answer, so a call that returns 0 but never writes its
    // result fails. For DetectLang, parallel is true, so answer begins as false.
    bool answer = !d.parallel;
    EXPECT_EQ(action->canRunInParallel(QString(), &answer), 0);
    EXPECT_EQ(answer, d.parallel);
    answer = !d.fullTable;
    EXPECT_EQ(action->fullTableRequiredToComputeMetas(0, &answer), 0);
    EXPECT_EQ(answer, d.fullTable);
    // The return to 48 after 16 catches an icon kept from the previous call and handed out again
    // at the wrong size.
    for (double size : {48.0, 16.0, 48.0}) {
        QPixmap *icon = action->getIcon(size);
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->isNull());
        EXPECT_EQ(icon->width(), int(size));
    }
}

TEST_P(ActionDescriptorTest, SavesOnlyWhatDiffersFromTheDefaults)
{
    const Descriptor &d = GetParam();
    std::unique_ptr<ActionItem> action(plugin->createAction(d.index, 0));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(save(*action), d.defaultElement);
    // The action was never initialised, so closing it has to succeed with no run behind it, and
    // closing it again must do no harm.
    EXPECT_EQ(action->close(), 0);
    EXPECT_EQ(action->close(), 0);
}

// Compares saved texts with each other and not with changedElement, whose layout and attribute
// order need not be those that saveXML writes.
TEST_P(ActionDescriptorTest, KeepsEverySettingThroughSavingAndReloading)
{
    const Descriptor &d = GetParam();
    std::unique_ptr<ActionItem> prototype(plugin->createAction(d.index, 0));
    QString error;
    XMLNode node = XMLNode::parseString(d.changedElement, &error);
    ASSERT_FALSE(node.isEmpty()) << error.toStdString();
    std::unique_ptr<ActionItem> changed(prototype->createFromXML(node, nullptr));
    const QString saved = save(*changed);
    // An action that ignored its node would save the default element each time and pass the
    // comparisons below; this line rules that out.
    EXPECT_NE(saved, d.defaultElement);
    std::unique_ptr<ActionItem> reloaded(
        prototype->createFromXML(XMLNode::parseString(saved), nullptr));
    EXPECT_EQ(save(*reloaded), saved);
    // Cloned from the action that was read first, not from the reloaded one, so a failure here
    // points to clone and not to the reload.
    std::unique_ptr<ActionItem> cloned(changed->clone(nullptr));
    EXPECT_EQ(save(*cloned), saved);
}

// The type name ends each test's name, as in
// FiveActions/ActionDescriptorTest.DescribesItself/BagOfWord. GoogleTest needs these endings to be
// unique and made of letters, digits or underscores, which a new row's typeName has to respect.
INSTANTIATE_TEST_SUITE_P(FiveActions, ActionDescriptorTest, ::testing::ValuesIn(descriptors),
                         [](const auto &info) { return std::string(info.param.typeName); });

} // namespace
