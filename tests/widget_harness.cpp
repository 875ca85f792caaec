/*
 * Opens a settings form for a test, records what it does and plays the user. SetUp() points the
 * column choosers of MainUI at the fixture's scripted answers, build() creates and shows the
 * widget, and TearDown() destroys it before removing the choosers, whose lambdas hold the fixture.
 * The input helpers send mouse and keyboard events through QTest, so the form reacts through its
 * own signals and slots.
 */
#include "widget_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>

namespace {

// A Qt message handler is a plain function without access to the fixture, so its messages are
// gathered here. build() empties the list first.
QStringList warnings;

void collectWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
}

} // namespace

void WidgetTest::SetUpTestSuite()
{
    if (qApp)
        return;
    // QApplication keeps referring to argc and argv after its constructor, so they must outlive
    // this function.
    static int argc = 1;
    static char name[] = "widgets_test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void WidgetTest::SetUp()
{
    MainUI::setUserMode(MainUI::UserStandard);
    MainUI::setDocumentModified(false);
    MainUI::setColumnChoosers(
        [this](const QString &current, bool *ok) {
            ++chooserCalls;
            chooserStart = current;
            *ok = single.has_value();
            // The text handed out with ok false would show up in a form that stored it despite the
            // cancel.
            return single.value_or(QStringLiteral("not chosen"));
        },
        [this](const QStringList &current, bool *ok) {
            ++chooserCalls;
            chooserListStart = current;
            *ok = list.has_value();
            return list.value_or(QStringList{QStringLiteral("not chosen")});
        });
}

void WidgetTest::TearDown()
{
    widget_.reset();
    MainUI::setColumnChoosers(nullptr, nullptr);
}

UpdateClassWidget *WidgetTest::build(ActionItem &action)
{
    warnings.clear();
    qInstallMessageHandler(collectWarning);
    widget_.reset(action.createPropertiesWidget(nullptr));
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    if (!widget_)
        return nullptr;
    // Counting starts after construction, so notifications count what follows.
    widget_->setChangeListener([this] { ++notifications; });
    widget_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    return widget_.get();
}

QString WidgetTest::saved(ActionItem &action)
{
    XmlOutStream out;
    action.saveXML(out, QString::fromLatin1(action.getTypeName()));
    return out.toQString();
}

void WidgetTest::click(QAbstractButton *button)
{
    // A check box or a radio button takes clicks on its mark and its text only, and the
    // middle of a wide one may lie beyond its text.
    QPoint at = button->rect().center();
    if (button->isCheckable() && !qobject_cast<QPushButton *>(button))
        at.setX(qMin(at.x(), button->height() / 2));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

QString WidgetTest::shownTip(const QWidget *widget)
{
    QTextDocument shown;
    shown.setHtml(widget->toolTip());
    return shown.toPlainText();
}

void WidgetTest::retype(QWidget *editor, const QString &text)
{
    QWidget *target = editor;
    // The text of a spin box is edited in its inner line edit, which has to get the keys.
    if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(editor))
        target = spinBox->findChild<QLineEdit *>();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

void WidgetTest::pick(QComboBox *combo, int index)
{
    // Without a current item, Home goes to the first one, so the steps count from 0. The form sees
    // the items passed on the way: from 3 to 1 it also gets 2.
    const int from = combo->currentIndex() < 0 ? 0 : combo->currentIndex();
    if (combo->currentIndex() < 0)
        QTest::keyClick(combo, Qt::Key_Home);
    for (int i = from; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int i = from; i > index; --i)
        QTest::keyClick(combo, Qt::Key_Up);
}
