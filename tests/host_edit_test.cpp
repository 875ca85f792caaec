// The settings window of each action, as 'edit' opens it: its size, the keys that must not
// close it, its column chooser and its help, what its Save writes and what it refuses.

#include "Commands.h"
#include "FileNames.h"
#include "Plugin.h"
#include "host_process.h"

#include <pelquora/MainUI.h>
#include <pelquora/Utilities.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextDocument>
#include <QTimer>
#include <csignal>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef PELQUORA_PLUGIN
#error "PELQUORA_PLUGIN names the plug-in module"
#endif

// While it is set, the disk's sync in Save's commit finds no memory, as any step between the
// new file's making and its taking the old one's place may.
static bool syncFindsNoMemory = false;
// While it is set, the sync is interrupted by this signal.
static int syncIsInterruptedBy = 0;

extern "C" int fsync(int fd)
{
    if (syncFindsNoMemory)
        throw std::bad_alloc();
    if (syncIsInterruptedBy)
        ::kill(::getpid(), syncIsInterruptedBy);
    return int(::syscall(SYS_fsync, fd));
}

namespace {

class HostEditTest : public ::testing::Test
{
protected:
    // What the chooser of several columns gives, its list holding "id" when it opens, joined
    // with commas.
    static std::string chooseSeveralAfterId(bool *ok)
    {
        return MainUI::selectColumn(nullptr, nullptr, QStringList{QStringLiteral("id")}, 0, nullptr,
                                    ok, nullptr)
            .join(QLatin1Char(','))
            .toStdString();
    }

    static void SetUpTestSuite()
    {
        if (qApp)
            return;
        static int argc = 1;
        static char name[] = "host_edit_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // Names are read as the program reads them.
        keepFileNameBytes();
    }

    void SetUp() override
    {
        ASSERT_TRUE(plugin.load(QStringLiteral(PELQUORA_PLUGIN))) << plugin.error().toStdString();
    }

    // Runs 'edit' on a file that holds the element, with look() called on its window once it
    // shows; look() leaves the window open or closes it.
    int edit(const QByteArray &element, const std::function<void(QDialog &)> &look)
    {
        file = fileWith("action.xml", element);
        return editArgument(file, look);
    }

    // The same with the action argument as it is given on the command line.
    int editArgument(const QString &argument, const std::function<void(QDialog &)> &look)
    {
        bool looked = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            EXPECT_NE(window, nullptr);
            if (!window)
                return;
            looked = true;
            look(*window);
            if (window->isVisible())
                window->reject();
        });
        const int code = editAction(argument, QString(), 1);
        EXPECT_TRUE(looked);
        return code;
    }

    // 'edit' of the action argument, offering the input's columns when one is given.
    int editAction(const QString &argument, const QString &input, int userMode)
    {
        EditFiles files;
        QString error;
        EXPECT_TRUE(readEditFiles(argument, input, &files, &error)) << error.toStdString();
        return ::editAction(plugin, files, userMode);
    }

    QByteArray saved() const
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The names of the files in the test's folder, hidden ones included, joined with blanks.
    std::string filesInTheFolder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }

    // A file of the test's folder holding `content`.
    QString fileWith(const char *name, const QByteArray &content)
    {
        return writeFile(dir.filePath(QString::fromLatin1(name)), content);
    }

    Plugin plugin;
    QTemporaryDir dir;
    QString file;
};

const QByteArray kElements[] = {
    "<BagOfWord/>",
    "<CorrectSpelling/>",
    "<DetectLang/>",
    "<PhoneticEncoding><c>name</c></PhoneticEncoding>",
    "<Transliterate><c>name</c></Transliterate>",
};

QScrollArea *formAreaOf(QDialog &window)
{
    return window.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// Lets the layouts settle, as they do before the user sees the window: a change within a tab
// reaches the window in several rounds.
void settle()
{
    for (int i = 0; i < 12; ++i)
        QApplication::processEvents();
}

// Presses the window's Save; the answer is the text of the message that refuses it, if one
// does.
QString pressSave(QDialog &window)
{
    QString refusal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->close();
        }
    });
    closer.start(0);
    window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    return refusal;
}

// Return confirms the field it is typed in: it presses no button, so neither Save nor a
// column chooser.
TEST_F(HostEditTest, ReturnInAFieldKeepsTheWindowOpen)
{
    int choosers = 0;
    MainUI::setColumnChoosers(
        [&](const QString &, bool *ok) {
            ++choosers;
            *ok = false;
            return QString();
        },
        [&](const QStringList &, bool *ok) {
            ++choosers;
            *ok = false;
            return QStringList();
        });
    for (const QByteArray &element : kElements) {
        SCOPED_TRACE(element.toStdString());
        EXPECT_EQ(edit(element,
                       [&](QDialog &window) {
                           const auto fields =
                               formAreaOf(window)->widget()->findChildren<QLineEdit *>();
                           EXPECT_FALSE(fields.isEmpty());
                           for (QLineEdit *field : fields) {
                               QTest::keyClick(field, Qt::Key_Return);
                               EXPECT_TRUE(window.isVisible()) << field->objectName().toStdString();
                           }
                       }),
                  0);
        EXPECT_EQ(saved().toStdString(), element.toStdString());
    }
    EXPECT_EQ(choosers, 0);
    MainUI::setColumnChoosers(nullptr, nullptr);
}

// Save writes the action's element in place of the file's, and what stands around it stays as
// it is, byte for byte and in its own encoding: a declaration, comments, a document type, line
// breaks. Markup that stands in comments, instructions, CDATA sections and quoted values neither
// opens nor closes an element.
TEST_F(HostEditTest, SaveReplacesTheElementAndKeepsWhatSurroundsIt)
{
    const QByteArray elements[] = {
        "<PhoneticEncoding><c>name</c></PhoneticEncoding>",
        // An end tag in the text, and a '>' in a value.
        "<PhoneticEncoding><c><![CDATA[a</PhoneticEncoding>]]></c></PhoneticEncoding>",
        "<BagOfWord prefix='a>b'/>",
        "<BagOfWord\n  prefix=\"/>\" p:x='/a>/' xmlns:p='urn:p' />",
        // An element of the same name within, empty, and an end tag with a blank.
        "<PhoneticEncoding><c>name</c><x><PhoneticEncoding/></x></PhoneticEncoding\n>",
        "<PhoneticEncoding><!-- <c>old</c> -> --><c>name</c><?keep </PhoneticEncoding> ?>"
        "</PhoneticEncoding>",
    };
    const struct
    {
        const char *before, *after;
    } surroundings[] = {
        {"", "\n"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- names -->\n", "\n<!-- after -->\n"},
        {"<?xml version=\"1.0\"?>\r\n<!--\r\n-->\r\n", "\r\n"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- caf\xE9 -->\n", "<!-- \xE0 -->"},
        {"\xEF\xBB\xBF<!-- marked -->", "\n\n"},
        {"<!DOCTYPE settings>\n<?note 1 > 0?>", " "},
        {"<!-- <BagOfWord/> > -->\n<?note <PhoneticEncoding>?>", "\n<!-- </BagOfWord> -->\n"},
        // Quoted text in the document type, and its declarations, comments and instructions,
        // may hold '>' and ']'.
        {"<!DOCTYPE settings SYSTEM \"a>b\" [\n"
         "  <!ENTITY e \"]>\"> <!ATTLIST c v CDATA '>'>\n"
         "  <!-- ' ]> --> <?note ]>?> %e;\n"
         "] >\n",
         "\n"},
    };
    for (const QByteArray &element : elements) {
        // The element as Save writes it in a file of its own, which ends without a line break.
        edit(element, [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
        const QByteArray alone = saved();
        ASSERT_NE(alone, element);
        ASSERT_FALSE(alone.endsWith('\n'));
        for (const auto &[before, after] : surroundings) {
            SCOPED_TRACE(QByteArray(before + element + after).toStdString());
            edit(before + element + after,
                 [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
            EXPECT_EQ(saved().toStdString(), QByteArray(before + alone + after).toStdString());
        }
    }
}

// Save finds the element in time linear in the file's size: over an element of 160,000
// attributes (settings that it does not know) it is done well within the 20 seconds allowed,
// where a search quadratic in their number takes about a minute.
TEST_F(HostEditTest, SaveReplacesAnElementOfManyAttributes)
{
    edit("<BagOfWord/>", [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
    const QByteArray alone = saved();
    QByteArray element = "<BagOfWord";
    for (int i = 0; i < 160000; ++i)
        element += " a" + QByteArray::number(i) + "='>/'";
    element += "/>";
    const QByteArray before = "<?xml version=\"1.0\"?>\n<!-- many -->\n", after = "\n";
    QElapsedTimer clock;
    edit(before + element + after, [&](QDialog &window) {
        clock.start();
        EXPECT_EQ(pressSave(window), QString());
    });
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(saved().toStdString(), QByteArray(before + alone + after).toStdString());
}

// Save writes the element in the file's own encoding, and refuses a character of the settings
// that the encoding cannot hold: the file stays as it is, and the window open.
TEST_F(HostEditTest, SaveWritesTheFileInItsOwnEncoding)
{
    const QString element =
        QString::fromUtf8("<Transliterate prefix='Pré_'><c>name</c></Transliterate>");
    // The element as Save writes it in a file of its own, in UTF-8.
    edit(element.toUtf8(), [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
    const QString alone = QString::fromUtf8(saved());
    ASSERT_TRUE(alone.contains(QString::fromUtf8("prefix='Pré_'"))) << alone.toStdString();

    const struct
    {
        const char *encoding;
        QByteArray mark;
    } encodings[] = {{"ISO-8859-1", ""}, {"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}};
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.encoding);
        const QTextCodec *codec = QTextCodec::codecForName(e.encoding);
        const auto inFile = [&](const QString &settings) {
            QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
            const QString text = QStringLiteral("<?xml version='1.0' encoding='%1'?>\n%2\n")
                                     .arg(QLatin1String(e.encoding), settings);
            return e.mark + codec->fromUnicode(text.constData(), text.size(), &noMark);
        };
        edit(inFile(element), [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
        EXPECT_EQ(saved().toHex().toStdString(), inFile(alone).toHex().toStdString());
    }

    const QByteArray euro = "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
                            "<Transliterate prefix='&#x20AC;'><c>name</c></Transliterate>\n";
    edit(euro, [](QDialog &window) {
        EXPECT_TRUE(pressSave(window).contains(QString::fromUtf8(
            "ISO-8859-1 cannot hold the character € (U+20AC) of the settings; the file is left "
            "as it is")));
        EXPECT_TRUE(window.isVisible());
    });
    EXPECT_EQ(saved().toStdString(), euro.toStdString());
}

// Memory that runs out while Save writes the new file ends the program with one message, and the
// file keeps its old content, with no new file left beside it.
TEST_F(HostEditTest, MemoryThatRunsOutInSaveLeavesTheFileAsItWas)
{
    const QByteArray element = "<PhoneticEncoding outputAlt='1'><c>name</c></PhoneticEncoding>";
    EXPECT_EXIT(
        {
            edit(element, [](QDialog &window) {
                syncFindsNoMemory = true;
                pressSave(window);
            });
        },
        testing::ExitedWithCode(ExitFailed), "pelquora-host: out of memory\n");
    EXPECT_EQ(filesInTheFolder(), "action.xml");
    file = dir.filePath("action.xml");
    EXPECT_EQ(saved().toStdString(), element.toStdString());
}

// Qt's widgets do not survive memory that runs out while they are built, so a chooser that
// cannot have its room fails before it builds them: with std::bad_alloc, which the program
// turns into its one message.
// Limits the process's address space to some 16 MiB beyond what it has taken, then opens the
// chooser of one column or of a list; ends with 3 when that fails for want of memory.
[[noreturn]] void chooseWithLittleRoom(bool list)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray text = status.readAll();
    const QByteArray size = text.mid(text.indexOf("VmSize:") + 7).trimmed().split(' ').value(0);
    rlimit limit;
    limit.rlim_cur = (rlim_t(size.toULongLong()) << 10) + (16 << 20);
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
    bool ok = false;
    try {
        if (list)
            MainUI::selectColumn(nullptr, nullptr, QStringList(), 0, nullptr, &ok, nullptr);
        else
            MainUI::selectColumn(nullptr, nullptr, QString(), 0, nullptr, &ok, nullptr);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "no room\n");
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST_F(HostEditTest, AChooserWithoutRoomForItsNamesFailsBeforeItIsBuilt)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
    QStringList columns;
    for (int i = 0; i < 262144; ++i)
        columns.append(QStringLiteral("a column named with some forty characters %1").arg(i));
    MainUI::setAvailableColumns(columns);
    for (bool list : {false, true}) {
        SCOPED_TRACE(list);
        EXPECT_EXIT(chooseWithLittleRoom(list), testing::ExitedWithCode(3), "no room");
    }
}

// A signal that comes while Save replaces the file ends the program once the file is replaced
// whole, with no new file left beside it.
TEST_F(HostEditTest, ASignalInSaveEndsTheProgramOnceTheFileIsReplaced)
{
    const QByteArray element = "<PhoneticEncoding><c>name</c></PhoneticEncoding>";
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                edit(element, [signal](QDialog &window) {
                    window.findChild<QCheckBox *>(QStringLiteral("cbAlt"))->click();
                    syncIsInterruptedBy = signal;
                    pressSave(window);
                });
            },
            testing::KilledBySignal(signal), "pelquora-host: interrupted\n");
        EXPECT_EQ(filesInTheFolder(), "action.xml");
        file = dir.filePath("action.xml");
        EXPECT_TRUE(saved().contains("outputAlt='1'")) << saved().toStdString();
        fileWith("action.xml", element);
    }
}

// A file that another program has written since the window loaded it, whatever it holds now,
// and one whose element can't be told apart for sure, are left as they are, and Save says so;
// the window stays open. An element given on the command line has no file to save to.
TEST_F(HostEditTest, SaveRefusesWhatItCannotWriteSafely)
{
    const QByteArray element = "<PhoneticEncoding><c>name</c></PhoneticEncoding>";
    const QByteArray changedTo[] = {
        "<!-- now a bag -->\n<BagOfWord prefix='B_'/>\n",
        "<PhoneticEncoding><c>other</c></PhoneticEncoding>",
        "<!-- no element -->\n",
        "<PhoneticEncoding><c>name</c>",
        "<PhoneticEncoding/><PhoneticEncoding/>",
    };
    const QString changed =
        QStringLiteral("changed since it was loaded; the file is left as it is");
    for (const QByteArray &content : changedTo) {
        SCOPED_TRACE(content.toStdString());
        edit(element, [&](QDialog &window) {
            fileWith("action.xml", content);
            EXPECT_TRUE(pressSave(window).contains(changed));
            EXPECT_TRUE(window.isVisible());
        });
        EXPECT_EQ(saved().toStdString(), content.toStdString());
    }

    // A second window on the file saves first.
    QByteArray savedByTheOther;
    edit(element, [&](QDialog &window) {
        editArgument(file, [](QDialog &other) { EXPECT_EQ(pressSave(other), QString()); });
        savedByTheOther = saved();
        EXPECT_TRUE(pressSave(window).contains(changed));
        EXPECT_TRUE(window.isVisible());
    });
    EXPECT_NE(savedByTheOther, element);
    EXPECT_EQ(saved().toStdString(), savedByTheOther.toStdString());

    // An entity that the file's own declarations define: the element alone would not read.
    const QByteArray entity = "<!DOCTYPE PhoneticEncoding [<!ENTITY n 'name'>]>\n"
                              "<PhoneticEncoding><c>&n;</c></PhoneticEncoding>";
    edit(entity, [&](QDialog &window) {
        EXPECT_TRUE(pressSave(window).contains(QStringLiteral("can't be told apart for sure")));
    });
    EXPECT_EQ(saved().toStdString(), entity.toStdString());

    QString refusal;
    editArgument(QString::fromLatin1(element),
                 [&](QDialog &window) { refusal = pressSave(window); });
    EXPECT_EQ(refusal.toStdString(), "Cannot save: an element given on the command line can't be "
                                     "saved; edit a file to keep the settings");
}

// Save replaces the file by a new one that keeps the old one's owner, group and mode, also a
// mode that forbids writing (to all but root), and its extended attributes and access control
// list.
TEST_F(HostEditTest, SaveKeepsTheFilesOwnerGroupModeAndAttributes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const uid_t nobody = getpwnam("nobody")->pw_uid;
    const gid_t users = getgrnam("users")->gr_gid, nogroup = getgrnam("nogroup")->gr_gid;
    const struct
    {
        gid_t group;
        mode_t mode;
        const char *list; // an entry of an access control list, as setfacl takes it
    } cases[] = {{users, 0664, nullptr}, {nogroup, 0444, nullptr}, {users, 0600, "u:daemon:r"}};
    const QString probe = fileWith("probe", "");
    const bool lists = QProcess::execute("setfacl", {"-m", "u:daemon:r", probe}) == 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.list && !lists)
            continue; // the file system keeps no access control lists
        std::map<std::string, std::string> attributes;
        struct stat before = {};
        edit("<PhoneticEncoding><c>name</c></PhoneticEncoding>", [&](QDialog &window) {
            const QByteArray name = QFile::encodeName(file);
            ASSERT_EQ(::chown(name.constData(), nobody, c.group), 0);
            ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
            ASSERT_EQ(::setxattr(name.constData(), "user.origin", "survey", 6, 0), 0);
            if (c.list) {
                ASSERT_EQ(QProcess::execute("setfacl", {"-m", c.list, file}), 0);
            }
            attributes = attributesOf(file);
            ASSERT_EQ(::stat(name.constData(), &before), 0);
            EXPECT_EQ(pressSave(window), QString());
        });
        EXPECT_TRUE(saved().contains("version=")) << saved().toStdString();
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode, before.st_mode); // with a list, its mask in the group's bits
        EXPECT_EQ(attributesOf(file), attributes);
        EXPECT_EQ(attributes.count("system.posix_acl_access"), c.list ? 1u : 0u);
    }
}

// Save writes the file of the name's very bytes, which need not be UTF-8, and leaves the one
// whose name holds U+FFFD in their place as it was; the title shows the bytes as a message does.
TEST_F(HostEditTest, SaveWritesTheFileOfTheNamesBytes)
{
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string named = folder + "/b\xff.xml", lookAlike = folder + "/b\xef\xbf\xbd.xml";
    const std::string element = "<PhoneticEncoding><c>name</c></PhoneticEncoding>";
    writeFileAt(named, element);
    writeFileAt(lookAlike, element);
    editArgument(QFile::decodeName(QByteArray::fromStdString(named)), [&](QDialog &window) {
        EXPECT_TRUE(window.windowTitle().endsWith("/b\\xFF.xml"))
            << window.windowTitle().toStdString();
        EXPECT_EQ(pressSave(window), QString());
    });
    EXPECT_NE(readFileAt(named).find("version="), std::string::npos) << readFileAt(named);
    EXPECT_EQ(readFileAt(lookAlike), element);
    ::unlink(named.c_str());
    ::unlink(lookAlike.c_str());
}

// The window shows, in one line of plain text, what the action did not read of its settings,
// and the values outside their settings' ranges, as the run's log does.
TEST_F(HostEditTest, TheWindowTellsOfSettingsThatWereNotRead)
{
    edit("<CorrectSpelling similarityTreshold='0,99' lowcount='2' duplicateAction='3' "
         "checkSort='true' maxIter='-1'><c>x</c></CorrectSpelling>",
         [](QDialog &window) {
             auto *line = window.findChild<QLabel *>(QStringLiteral("settingWarnings"));
             ASSERT_NE(line, nullptr);
             EXPECT_TRUE(line->isVisible());
             EXPECT_EQ(line->textFormat(), Qt::PlainText);
             EXPECT_EQ(line->text().toStdString(),
                       "CorrectSpelling: similarityTreshold='0,99' is not a number; 0.93 is used\n"
                       "CorrectSpelling: 'lowcount' is not one of its settings; it is ignored\n"
                       "CorrectSpelling: duplicateAction='3' is not one of 0, 1 and 2; it acts "
                       "as 0\n"
                       "CorrectSpelling: checkSort='true' is not a flag (1 or 0); it acts as 1\n"
                       "CorrectSpelling: maxIter='-1' is below 1; it acts as 1\n"
                       "CorrectSpelling: <c> is not one of its settings; it is ignored");
         });
    edit(kElements[1], [](QDialog &window) {
        EXPECT_EQ(window.findChild<QLabel *>("settingWarnings"), nullptr);
    });
    // Of many, the first ten are shown, and how many more there are.
    QByteArray many = "<PhoneticEncoding";
    for (int i = 0; i < 12; ++i)
        many += " x" + QByteArray::number(i) + "='1'";
    edit(many + "><c>name</c></PhoneticEncoding>", [](QDialog &window) {
        auto *line = window.findChild<QLabel *>(QStringLiteral("settingWarnings"));
        ASSERT_NE(line, nullptr);
        const QStringList lines = line->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines.at(9).toStdString(),
                  "PhoneticEncoding: 'x9' is not one of its settings; it is ignored");
        EXPECT_EQ(lines.at(10).toStdString(), "... and 2 more; 'pelquora-host run' lists them all");
    });
}

// A long name or value is quoted in part, and a character that would turn or hide the text, or
// break its line, is shown by its code, as on standard error: the window stays within the
// screen, its buttons on it.
TEST_F(HostEditTest, TheWindowQuotesLongAndHiddenSettingsAsTheLogDoes)
{
    const QByteArray element = "<PhoneticEncoding outputAlt='\u202E" + QByteArray(100, 'x') + "' " +
                               QByteArray(3000, 'a') +
                               "='1' maxLength='4&#10;&#x2028;x'><c>name</c></PhoneticEncoding>";
    edit(element, [](QDialog &window) {
        settle();
        auto *line = window.findChild<QLabel *>(QStringLiteral("settingWarnings"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text().toStdString(),
                  "PhoneticEncoding: outputAlt='\\u202E" + std::string(37, 'x') +
                      "\u2026' is not a flag (1 or 0); 0 is used\n"
                      "PhoneticEncoding: '" +
                      std::string(40, 'a') +
                      "\u2026' is not one of its settings; it is ignored\n"
                      "PhoneticEncoding: maxLength='4\\n\\u2028x' is not a whole number; 8 is "
                      "used");
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_LE(window.frameGeometry().width(), screen.width());
        const QWidget *save =
            window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
        EXPECT_LE(save->mapTo(&window, QPoint(save->width(), 0)).x(), window.width());
    });
}

// The window's list of what Save does not keep names the comments and processing instructions
// inside the element, which Save writes anew, first among the settings not taken; what stands
// around the element, and text of a CDATA section, are kept and not named.
TEST_F(HostEditTest, TheWindowTellsOfMarkupInsideTheElementThatSaveDrops)
{
    const auto unknown = [](int n) {
        QByteArray attributes;
        for (int i = 0; i < n; ++i)
            attributes += " x" + QByteArray::number(i) + "='1'";
        return attributes;
    };
    const struct
    {
        QByteArray file;
        const char *firstLine; // null when the window shows no warnings
    } cases[] = {
        {"<!-- outside -->\n<PhoneticEncoding><!-- keep me --><c>name</c></PhoneticEncoding>\n",
         "PhoneticEncoding: Save writes the element anew, without the comments inside it"},
        {"<PhoneticEncoding><c>name<?note x?></c></PhoneticEncoding>",
         "PhoneticEncoding: Save writes the element anew, without the processing instructions "
         "inside it"},
        {"<PhoneticEncoding" + unknown(12) + "><c>name</c><!--a--><?b?><!--c--></PhoneticEncoding>",
         "PhoneticEncoding: Save writes the element anew, without the comments and processing "
         "instructions inside it"},
        {"<?xml version='1.0'?><!-- a --><?b?><PhoneticEncoding><c><![CDATA[<!--n-->]]></c>"
         "</PhoneticEncoding><!-- c -->",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        edit(c.file, [&](QDialog &window) {
            auto *line = window.findChild<QLabel *>(QStringLiteral("settingWarnings"));
            if (!c.firstLine) {
                EXPECT_EQ(line, nullptr);
                return;
            }
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text().section(QLatin1Char('\n'), 0, 0).toStdString(), c.firstLine);
        });
    }

    // As it says: the comment inside is gone after Save, the one outside is kept.
    edit(cases[0].file, [](QDialog &window) { EXPECT_EQ(pressSave(window), QString()); });
    EXPECT_FALSE(saved().contains("keep me"));
    EXPECT_TRUE(saved().startsWith("<!-- outside -->\n")) << saved().toStdString();

    // An element given on the command line is not saved: nothing to name.
    editArgument(QStringLiteral("<PhoneticEncoding><!-- x --><c>name</c></PhoneticEncoding>"),
                 [](QDialog &window) {
                     EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("settingWarnings")),
                               nullptr);
                 });
}

// The width of a page's widest picture.
int widestPicture(const QTextDocument &page)
{
    int widest = 0;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            if (format.isImageFormat()) {
                const QImage picture(QStringLiteral(":/help/") + format.toImageFormat().name());
                widest = qMax(widest, picture.width());
            }
        }
    }
    return widest;
}

// The page of the help window that is shown, if one is.
QTextBrowser *shownHelp()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QTextBrowser *>())
            return top->findChild<QTextBrowser *>();
    return nullptr;
}

// Help opens the page of the window's action, also for an action whose help names no page, in
// a window wide enough for the page's pictures as far as the screen allows.
TEST_F(HostEditTest, HelpOpensThePageOfTheAction)
{
    const char *headings[] = {"BagOfWord", "CorrectSpelling", "DetectLang", "PhoneticEncoding",
                              "Transliterate"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(headings[i]);
        edit(kElements[i], [&](QDialog &window) {
            window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
            QTextBrowser *page = shownHelp();
            ASSERT_NE(page, nullptr);
            settle();
            const int picture = widestPicture(*page->document());
            EXPECT_GT(picture, 0);
            const int screen = page->screen()->availableSize().width();
            if (page->window()->width() < screen) {
                EXPECT_GE(page->viewport()->width(),
                          picture + 2 * page->document()->documentMargin());
            } else {
                EXPECT_EQ(page->window()->width(), screen);
            }
            EXPECT_EQ(page->toPlainText().section(QLatin1Char('\n'), 0, 0).toStdString(),
                      headings[i]);
            EXPECT_EQ(page->window()->windowTitle().toStdString(),
                      headings[i] + std::string(" - Help"));
            page->window()->close();
        });
    }
}

// A settings window has one help window: Help raises it again, where the reader left the page.
TEST_F(HostEditTest, HelpRaisesTheWindowsOneHelpWindow)
{
    edit(kElements[3], [](QDialog &window) {
        QPushButton *help = window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help);
        help->click();
        QTextBrowser *page = shownHelp();
        ASSERT_NE(page, nullptr);
        settle();
        QScrollBar *place = page->verticalScrollBar();
        place->setValue(place->maximum() / 2);
        const int read = place->value();
        ASSERT_GT(read, 0);

        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        help->click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page->window()));
        int helpWindows = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QTextBrowser *shown : top->findChildren<QTextBrowser *>())
                helpWindows += top->isVisible() && shown->window() == top;
        }
        EXPECT_EQ(helpWindows, 1);
        EXPECT_EQ(shownHelp(), page);
        EXPECT_EQ(place->value(), read);
        page->window()->close();
    });
}

// No help page scrolls sideways at the width its window opens at, unless the screen is narrower
// than the page can be; at every font size, since a table's columns are rounded differently at
// each.
TEST_F(HostEditTest, NoHelpPageScrollsSideways)
{
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.md")});
    EXPECT_EQ(pages.size(), 7);
    const QFont usual = QApplication::font();
    for (int points = 7; points <= 14; ++points) {
        QFont font = usual;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (const QString &name : pages) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(points) + " points");
            openHelp(QFileInfo(name).completeBaseName(), QString());
            QTextBrowser *page = shownHelp();
            ASSERT_NE(page, nullptr);
            settle();
            QTextDocument *document = page->document();
            const qreal laidOut = document->size().width(); // the whole page, at its width
            document->setTextWidth(0);
            if (document->size().width() <= page->viewport()->width()) {
                EXPECT_LE(laidOut, page->viewport()->width());
                EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
            }
            delete page->window();
        }
    }
    QApplication::setFont(usual);
}

// A typed name and Enter: the single-column chooser answers with it; the chooser of several
// columns adds it to the chosen ones and stays open for more.
TEST_F(HostEditTest, EnterInTheChoosersNameField)
{
    MainUI::setAvailableColumns({QStringLiteral("id"), QStringLiteral("name")});
    const auto type = [](const char *name) {
        auto *chooser = QApplication::activeModalWidget();
        QLineEdit *field = chooser->findChild<QLineEdit *>();
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(name));
        QTest::keyClick(field, Qt::Key_Return);
        return chooser->isVisible();
    };

    bool ok = false, stayedOpen = true;
    QTimer::singleShot(0, [&] {
        stayedOpen = type("typed");
        if (stayedOpen)
            QApplication::activeModalWidget()->close();
    });
    EXPECT_EQ(
        MainUI::selectColumn(nullptr, nullptr, QStringLiteral("id"), 0, nullptr, &ok, nullptr),
        QStringLiteral("typed"));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(stayedOpen);

    ok = false;
    bool stayedOpenAfterEach = false;
    QTimer::singleShot(0, [&] {
        QWidget *chooser = QApplication::activeModalWidget();
        stayedOpenAfterEach = type("first") && type("second");
        if (chooser->isVisible())
            chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(chooseSeveralAfterId(&ok), "id,first,second");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stayedOpenAfterEach);
    MainUI::setAvailableColumns({});
}

// The chooser of several columns takes a typed name without the blanks around it, and once: a
// name already chosen is not added again, and an offered one leaves the offer, so that Add can't
// bring it a second time.
TEST_F(HostEditTest, TheChooserOfSeveralColumnsTakesATypedNameOnce)
{
    MainUI::setAvailableColumns({QStringLiteral("id"), QStringLiteral("name")});
    bool ok = false;
    QTimer::singleShot(0, [] {
        QWidget *chooser = QApplication::activeModalWidget();
        QLineEdit *field = chooser->findChild<QLineEdit *>();
        for (const char *typed : {"  id  ", " name", "name", "   ", " city ", "id"}) {
            QTest::keyClicks(field, QString::fromLatin1(typed));
            QTest::keyClick(field, Qt::Key_Return);
        }
        QListWidget *offered = chooser->findChildren<QListWidget *>().value(0);
        offered->selectAll();
        for (QPushButton *button : chooser->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Add >"))
                button->click();
        chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(chooseSeveralAfterId(&ok), "id,name,city");
    EXPECT_TRUE(ok);
    MainUI::setAvailableColumns({});
}

// The window opens at the size its fields ask for, as far as the screen allows, with no room to
// spare; at its least size every field still has its own least size, and what does not fit
// scrolls.
TEST_F(HostEditTest, TheWindowFitsItsFormAndCannotBeShrunkBelowIt)
{
    for (const QByteArray &element : kElements) {
        SCOPED_TRACE(element.toStdString());
        edit(element, [&](QDialog &window) {
            settle();
            // Where the fields are shown, and the fields: a form's own scroll area, or the form.
            QWidget *form = formAreaOf(window)->widget();
            QVector<QPair<QWidget *, QWidget *>> shown;
            for (QScrollArea *inner : form->findChildren<QScrollArea *>())
                shown.append(qMakePair(inner->viewport(), inner->widget()));
            if (shown.isEmpty())
                shown.append(qMakePair(form, form));

            const QSize screen = window.screen()->availableSize();
            for (const auto &[area, fields] : shown) {
                // The preferred width, and the least height: a spacer's room is not needed.
                const QSize wanted(fields->sizeHint().width(), fields->minimumSizeHint().height());
                if (window.frameGeometry().width() < screen.width()) {
                    EXPECT_GE(area->width(), wanted.width()) << "as it opens";
                }
                if (window.frameGeometry().height() < screen.height()) {
                    EXPECT_GE(area->height(), wanted.height()) << "as it opens";
                    EXPECT_LE(area->height(), wanted.height() + 4) << "as it opens";
                }
            }
            window.resize(1, 1);
            settle();
            for (const auto &[area, fields] : shown) {
                const QSize least = fields->minimumSizeHint();
                EXPECT_GE(area->width(), least.width()) << "at its least size";
                EXPECT_GE(area->height(), least.height()) << "at its least size";
            }
        });
    }
}

// A survey question of 313 characters, as a table's column may be named.
const QString kLongName =
    QStringLiteral("How satisfied were you with the service you received from our staff ")
        .repeated(5)
        .left(313);

// The text that a tooltip shows.
std::string shownTip(const QString &tip)
{
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText().toStdString();
}

// A window or dialog lies within the screen's available area, and so do its buttons.
void expectOnTheScreen(QWidget &window)
{
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height() << " on "
        << screen.width() << " x " << screen.height();
    for (QPushButton *button :
         window.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
            << button->text().toStdString();
}

// The horizontal and vertical room that the window's scroll areas can scroll.
QVector<int> scrolling(QDialog &window)
{
    QVector<int> room;
    for (QScrollArea *area : window.findChildren<QScrollArea *>())
        room << area->horizontalScrollBar()->maximum() << area->verticalScrollBar()->maximum();
    return room;
}

// A row that the form shows grows the window to the form's new size, as far as the screen
// allows: the fields keep needing no scroll bar, and the combo box shows its longest text, as it
// does at the opening size. The window stays on the screen.
TEST_F(HostEditTest, TheWindowGrowsWhenTheFormShowsARow)
{
    edit("<Transliterate><c>name</c></Transliterate>", [](QDialog &window) {
        settle();
        auto *handling = window.findChild<QComboBox *>(QStringLiteral("cbError"));
        QScrollArea *fields = formAreaOf(window)->widget()->findChild<QScrollArea *>();
        const QSize screen = window.screen()->availableSize();
        const auto whole = [&](const char *when) {
            if (window.frameGeometry().height() < screen.height()) {
                EXPECT_EQ(fields->verticalScrollBar()->maximum(), 0) << when;
            }
            if (window.frameGeometry().width() < screen.width()) {
                EXPECT_GE(handling->width(), handling->sizeHint().width()) << when;
            }
        };
        whole("as it opens");
        // At the foot of the screen, the window grows up into it, keeping its buttons on it.
        const QRect area = window.screen()->availableGeometry();
        window.move(window.x(), area.bottom() + 1 - window.frameGeometry().height());
        settle();
        const QSize opened = window.size();
        QTest::keyClick(handling, Qt::Key_Down);
        QTest::keyClick(handling, Qt::Key_Down); // Replace, which shows the replacement's row
        settle();
        ASSERT_TRUE(window.findChild<QLineEdit *>(QStringLiteral("leReplace"))->isVisible());
        EXPECT_GT(window.height(), opened.height());
        whole("with the new row");
        expectOnTheScreen(window);
    });
}

// The field that has the focus, named as the form names it: a spin box's editor, or a tab
// widget's bar, by the box or the widget.
std::string focusedField()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return "no field";
    if (focus->objectName().startsWith(QLatin1String("qt_")) && focus->parentWidget())
        focus = focus->parentWidget();
    return focus->objectName().toStdString();
}

// The Tab stops of a window are the form's fields and the window's buttons, each of which shows
// the focus: the window opens on the form's first field, Tab goes from its last field to Save,
// and no stop is a scroll area around the fields.
TEST_F(HostEditTest, TabGoesFromFieldToFieldAndOnToTheButtons)
{
    const struct
    {
        const QByteArray &element;
        const char *first, *last;
    } windows[] = {
        {kElements[0], "pbColumnToBag", "cbTFIDF"}, {kElements[1], "pbTextVar", "cbPunctuation"},
        {kElements[2], "tabWidget", "lePrefix"},    {kElements[3], "sbMaxLength", "cbAlt"},
        {kElements[4], "pbTextCol", "lePrefix"},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.element.toStdString());
        edit(w.element, [&](QDialog &window) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            settle();
            EXPECT_EQ(focusedField(), w.first) << "as it opens";
            QWidget *save = window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
            QWidget *const opened = QApplication::focusWidget();
            bool passedLast = false;
            for (int stops = 0; stops < 40 && opened; ++stops) {
                const std::string from = focusedField();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *to = QApplication::focusWidget();
                ASSERT_NE(to, nullptr);
                EXPECT_EQ(qobject_cast<QScrollArea *>(to), nullptr) << "after " << from;
                if (from == w.last) {
                    EXPECT_EQ(to, save) << "after " << from;
                    passedLast = true;
                }
                if (to == opened)
                    break;
            }
            EXPECT_TRUE(passedLast);
            EXPECT_EQ(QApplication::focusWidget(), opened) << "round the window";
        });
    }
}

// A long column name chosen for every column of a form keeps the window within the screen, with
// its buttons: the name is shown cut, and whole in its tooltip. A window that needed no
// scrolling needs none then, so that no row is hidden (BagOfWord's TF/IDF).
TEST_F(HostEditTest, ALongColumnNameKeepsTheWindowOnTheScreen)
{
    MainUI::setColumnChoosers(
        [](const QString &, bool *ok) {
            *ok = true;
            return kLongName;
        },
        [](const QStringList &, bool *ok) {
            *ok = true;
            return QStringList{kLongName};
        });
    for (const QByteArray &element : kElements) {
        SCOPED_TRACE(element.toStdString());
        edit(element, [&](QDialog &window) {
            settle();
            const QSize screen = window.screen()->availableSize();
            const bool fitted = window.frameGeometry().width() < screen.width() &&
                                window.frameGeometry().height() < screen.height() &&
                                scrolling(window) == QVector<int>(scrolling(window).size(), 0);
            const QList<QWidget *> fields = formAreaOf(window)->widget()->findChildren<QWidget *>();
            const auto wholes = [&] {
                QList<QWidget *> shownWhole;
                for (QWidget *field : fields)
                    if (field->isVisible() &&
                        field->visibleRegion().boundingRect() == field->rect())
                        shownWhole << field;
                return shownWhole;
            };
            const QList<QWidget *> wholeBefore = wholes();
            int picked = 0;
            for (QPushButton *column :
                 formAreaOf(window)->widget()->findChildren<QPushButton *>()) {
                if (!column->isEnabled())
                    continue;
                column->click();
                ++picked;
                EXPECT_LT(column->text().size(), 60) << column->text().toStdString();
                EXPECT_EQ(shownTip(column->toolTip()), kLongName.toStdString());
            }
            EXPECT_GT(picked, 0);
            settle();
            expectOnTheScreen(window);
            if (fitted) {
                EXPECT_EQ(scrolling(window), QVector<int>(scrolling(window).size(), 0));
                EXPECT_EQ(wholes(), wholeBefore);
            }
            if (auto *tfidf = window.findChild<QWidget *>(QStringLiteral("cbTFIDF"))) {
                EXPECT_EQ(tfidf->visibleRegion().boundingRect(), tfidf->rect());
            }
        });
    }
    MainUI::setColumnChoosers(nullptr, nullptr);
}

// The choosers fit the screen with their buttons, however long a column's name: the name is shown
// cut, and whole in its tooltip, in the box, its list and the lists of several columns, which do
// not scroll sideways.
TEST_F(HostEditTest, TheChoosersFitTheScreenWithALongColumnName)
{
    MainUI::setAvailableColumns({QStringLiteral("id"), kLongName});
    bool ok = false;
    QTimer::singleShot(0, [] {
        QWidget *chooser = QApplication::activeModalWidget();
        settle();
        expectOnTheScreen(*chooser);
        auto *box = chooser->findChild<QComboBox *>();
        EXPECT_EQ(shownTip(box->toolTip()), kLongName.toStdString()); // the one it opened on
        EXPECT_EQ(shownTip(box->itemData(1, Qt::ToolTipRole).toString()), kLongName.toStdString());
        box->showPopup();
        settle();
        EXPECT_TRUE(chooser->screen()->availableGeometry().contains(
            box->view()->window()->frameGeometry()));
        box->hidePopup();
        chooser->close();
    });
    MainUI::selectColumn(nullptr, nullptr, kLongName, 0, nullptr, &ok, nullptr);

    QTimer::singleShot(0, [] {
        QWidget *chooser = QApplication::activeModalWidget();
        auto *field = chooser->findChild<QLineEdit *>();
        QTest::keyClicks(field, kLongName.left(200));
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        expectOnTheScreen(*chooser);
        int names = 0;
        for (QListWidget *list : chooser->findChildren<QListWidget *>()) {
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            for (int i = 0; i < list->count(); ++i, ++names)
                EXPECT_EQ(shownTip(list->item(i)->toolTip()), list->item(i)->text().toStdString());
        }
        EXPECT_EQ(names, 3);
        chooser->close();
    });
    chooseSeveralAfterId(&ok);
    MainUI::setAvailableColumns({});
}

// A column name is legal CSV whatever it holds, and the chooser offers it; a settings file
// cannot hold every character. Save refuses such a column and names it, the file keeps
// what it had, and a column it can hold is then saved.
TEST_F(HostEditTest, SaveRefusesASettingThatXmlCannotHoldAndKeepsTheFile)
{
    const QByteArray before = "<PhoneticEncoding><c>id</c></PhoneticEncoding>\n";
    file = fileWith("phonetic.xml", before);
    const QString input = fileWith("names.csv", "id,bad\x01name,good name\n1,x,y\n");

    // The chooser answers with the column of the input that the user takes next.
    int column = 1;
    MainUI::setColumnChoosers(nullptr, [&](const QStringList &, bool *ok) {
        *ok = true;
        return QStringList{MainUI::availableColumns().value(column)};
    });
    // Takes the bad column and saves, then the good one and saves.
    QString refusal;
    QTimer user;
    int saves = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!window || qobject_cast<QMessageBox *>(window) || saves == 2)
            return;
        window->findChild<QPushButton *>(QStringLiteral("pbColumns"))->click();
        ++saves;
        const QString said = pressSave(*window);
        if (saves == 1) {
            refusal = said;
            EXPECT_EQ(saved().toStdString(), before.toStdString());
        }
        column = 2;
    });
    user.start(20);
    EXPECT_EQ(editAction(file, input, MainUI::UserStandard), ExitOk);
    MainUI::setColumnChoosers(nullptr, nullptr);

    EXPECT_TRUE(refusal.contains(QStringLiteral("XML cannot hold is in columns")))
        << refusal.toStdString();
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(saved().contains("<c>good name</c>")) << saved().toStdString();
}

} // namespace
