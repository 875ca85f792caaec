// The built module, loaded as the host loads it.

#include <pelquora/ActionItem.h>
#include <pelquora/PelquoraPluginInterface.h>

#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QScriptEngine>
#include <gtest/gtest.h>
#include <memory>

#ifndef PELQUORA_PLUGIN
#error "PELQUORA_PLUGIN names the module under test"
#endif
#ifndef PELQUORA_NM
#error "PELQUORA_NM names the tool that lists the module's symbols"
#endif

namespace {

// Loads the module anew for each test and holds its root object twice, as a QObject and through
// the plugin interface. A fatal failure in SetUp skips the test's body, so the tests may use both
// pointers unchecked.
class PluginModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loader.setFileName(QStringLiteral(PELQUORA_PLUGIN));
        // instance() loads the module if needed and returns null on failure, with the reason in
        // errorString().
        instance = loader.instance();
        ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
        // The cast asks the object for the interface by its identifier, so it gives null if module
        // and test disagree on that.
        plugin = qobject_cast<PelquoraPluginInterface *>(instance);
        ASSERT_NE(plugin, nullptr);
    }

    QPluginLoader loader;
    QObject *instance = nullptr;
    PelquoraPluginInterface *plugin = nullptr;
};

TEST_F(PluginModuleTest, AnswersItsInterface)
{
    EXPECT_EQ(plugin->getInterfaceVersion(), 4.03);
    EXPECT_EQ(plugin->reservedQuery4(), 0);
    EXPECT_EQ(plugin->reservedQuery5(), 0);
    EXPECT_EQ(plugin->readXMLNode(XMLNode::emptyNode()), 0);
    EXPECT_STREQ(instance->metaObject()->className(), "MyPelquoraBagOfWordPlugin");
    EXPECT_EQ(loader.metaData().value("IID").toString(),
              QStringLiteral("PelquoraPluginInterface/1.0"));
}

TEST_F(PluginModuleTest, CastsByClassAndInterfaceNames)
{
    // qt_metacast returns a bare address, which must be used as exactly the type asked for. The
    // interface is a base of its own beside QObject, hence the different address below.
    void *byName = instance->qt_metacast("PelquoraPluginInterface");
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(instance->qt_metacast("PelquoraPluginInterface/1.0"), byName);
    EXPECT_NE(byName, static_cast<void *>(instance));
    EXPECT_EQ(instance->qt_metacast("MyPelquoraBagOfWordPlugin"), static_cast<void *>(instance));
    // Another version of the identifier is refused, as is a null name.
    EXPECT_EQ(instance->qt_metacast("PelquoraPluginInterface/2.0"), nullptr);
    EXPECT_EQ(instance->qt_metacast(nullptr), nullptr);
}

TEST_F(PluginModuleTest, ExportsItsVerificationText)
{
    QLibrary library(QStringLiteral(PELQUORA_PLUGIN));
    using Query = const char *(*)();
    // The symbol is looked up by its plain C name, and the cast must match the function's real
    // signature, since nothing checks it.
    auto query = reinterpret_cast<Query>(library.resolve("qt_plugin_query_verification_data"));
    ASSERT_NE(query, nullptr);
    EXPECT_STREQ(query(), "pattern=QT_PLUGIN_VERIFICATION_DATA\nversion=4.8.7\ndebug=false\n"
                          "buildkey=Windows x64 msvc release full-config");
}

// The loader needs the entry points alone; anything else exported could bind to the
// host's or another module's copy of the same symbol.
TEST_F(PluginModuleTest, ExportsOnlyItsEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral(PELQUORA_NM),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"),
              QStringLiteral("--format=posix"), QStringLiteral(PELQUORA_PLUGIN)});
    // The exit code and output are complete once the process has finished; a tool that cannot be
    // started fails here.
    ASSERT_TRUE(nm.waitForFinished()) << nm.errorString().toStdString();
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    // In the posix format the symbol's name is the first field of a line, so the part before the
    // first space is kept.
    for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n'))
        if (!line.isEmpty())
            names.append(line.section(' ', 0, 0));
    // Sorting makes the comparison independent of the order in which the tool lists the symbols.
    names.sort();
    EXPECT_EQ(names.join(' ').toStdString(),
              "qt_plugin_instance qt_plugin_query_metadata qt_plugin_query_verification_data");
}

TEST_F(PluginModuleTest, KeepsOneInstanceUntilItIsDestroyed)
{
    QLibrary library(QStringLiteral(PELQUORA_PLUGIN));
    using Instance = QObject *(*)();
    auto make = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
    ASSERT_NE(make, nullptr);
    QObject *first = make();
    EXPECT_EQ(make(), first);
    // The fixture's instance and plugin come from the same entry point, so they must not be used
    // after this delete.
    delete first;
    QObject *second = make();
    // The new object is not compared with first, because it may be given the same address. What
    // counts is that the entry point makes an object again and then keeps returning it.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(make(), second);
}

TEST_F(PluginModuleTest, CreatesNoActionOutsideItsIndexes)
{
    // Indexes below and above the range give null, so a caller can tell that there is no such
    // action.
    EXPECT_EQ(plugin->createAction(-1, 0), nullptr);
    EXPECT_EQ(plugin->createAction(5, 0), nullptr);
}

TEST_F(PluginModuleTest, PhoneticEncodingIsAtIndexOne)
{
    // The caller owns the created action. It is destroyed at the end of the test, while the
    // fixture still holds the loader.
    std::unique_ptr<ActionItem> action(plugin->createAction(1, 0));
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->getTypeName(), "PhoneticEncoding");
}

} // namespace
