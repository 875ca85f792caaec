// The settings window's Save, pressed as a user would, on the real plug-in.

#include "Commands.h"
#include "Plugin.h"

#include <pelquora/MainUI.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A column name is legal CSV whatever it holds, and the chooser offers it; a settings file
// cannot hold every character. Save refuses such a column and names it, the file keeps
// what it had, and a column it can hold is then saved.
TEST(EditSaveTest, RefusesASettingThatXmlCannotHoldAndKeepsTheFile)
{
    int argc = 1;
    char name[] = "host_edit_save_test";
    char *argv[] = {name};
    QApplication app(argc, argv);
    Plugin plugin;
    ASSERT_TRUE(plugin.load()) << plugin.error().toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath("phonetic.xml");
    const QString input = dir.filePath("names.csv");
    const QByteArray before = "<PhoneticEncoding><c>id</c></PhoneticEncoding>\n";
    write(file, before);
    write(input, "id,bad\x01name,good name\n1,x,y\n");

    // The chooser answers with the column of the input that the user takes next.
    int column = 1;
    MainUI::setColumnChoosers(nullptr, [&](const QStringList &, bool *ok) {
        *ok = true;
        return QStringList{MainUI::availableColumns().value(column)};
    });
    QString refusal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refusal = box->text();
            box->close();
        }
    });
    // Takes the bad column and saves, then the good one and saves.
    QTimer user;
    int saves = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!window || qobject_cast<QMessageBox *>(window) || saves == 2)
            return;
        window->findChild<QPushButton *>(QStringLiteral("pbColumns"))->click();
        ++saves;
        window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        if (saves == 1) {
            EXPECT_EQ(contentOf(file).toStdString(), before.toStdString());
        }
        column = 2;
    });
    closer.start(5);
    user.start(20);
    EXPECT_EQ(editAction(plugin, file, input, MainUI::UserStandard), ExitOk);
    MainUI::setColumnChoosers(nullptr, nullptr);

    EXPECT_TRUE(refusal.contains(QStringLiteral("XML cannot hold is in columns")))
        << refusal.toStdString();
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(contentOf(file).contains("<c>good name</c>")) << contentOf(file).toStdString();
}

} // namespace
