#pragma once

// Drives a settings widget as the host does: shows it, counts its notifications and answers its
// column chooser from a script. Building a widget must not make Qt warn: a slot that finds no
// signal to connect to is reported that way.

#include <pelquora/ActionItem.h>
#include <pelquora/MainUI.h>
#include <pelquora/UpdateClassWidget.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class WidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The action of type A built from one XML element, as the host loads it.
    template <class A> std::unique_ptr<A> load(const char *xml)
    {
        return std::unique_ptr<A>(new A(XMLNode::parseString(QString::fromUtf8(xml)), nullptr));
    }

    // The action's widget, shown and watched. The fixture owns it.
    template <class W> W *open(ActionItem &action)
    {
        auto *widget = dynamic_cast<W *>(build(action));
        EXPECT_NE(widget, nullptr);
        return widget;
    }

    // The action's settings as it saves them.
    static QString saved(ActionItem &action);

    // The next answers of the column chooser: a confirmed choice, or a cancelled one.
    void answer(const QString &column) { single = column; }
    void answer(const QStringList &columns) { list = columns; }
    void cancelChooser()
    {
        single.reset();
        list.reset();
    }

    // Interaction with the form, through the mouse and the keyboard.
    template <class T> static T *child(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(QAbstractButton *button);
    // The text that a widget's tooltip shows.
    static QString shownTip(const QWidget *widget);
    // Replaces the text of an editor (a line edit or a spin box) by typing text.
    static void retype(QWidget *editor, const QString &text);
    // Moves a combo box to item index with the arrow keys.
    static void pick(QComboBox *combo, int index);

    int notifications = 0;
    int chooserCalls = 0;
    QString chooserStart;         // what the single chooser was opened on
    QStringList chooserListStart; // what the list chooser was opened on

private:
    UpdateClassWidget *build(ActionItem &action);

    std::optional<QString> single;
    std::optional<QStringList> list;
    std::unique_ptr<UpdateClassWidget> widget_;
};

// A test of the form W of actions of type A.
template <class A, class W> class FormTest : public WidgetTest
{
protected:
    // Loads the action from xml and opens its form.
    void openOn(const char *xml)
    {
        action = load<A>(xml);
        savedBefore = saved(*action);
        form = open<W>(*action);
    }
    template <class T> T *get(const char *name) { return child<T>(form, name); }

    std::unique_ptr<A> action;
    W *form = nullptr;
    QString savedBefore; // the settings before the form was built
};
