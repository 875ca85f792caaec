#include "FormWindow.h"

#include "RunLog.h"

#include <pelquora/ActionItem.h>
#include <pelquora/Utilities.h>

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <functional>

namespace {

// A widget's least size, as a layout takes it.
QSize leastSize(const QWidget *widget)
{
    return widget->minimumSize().expandedTo(widget->minimumSizeHint());
}

// The size a widget needs: its preferred width, and no height beyond its least, since a form's
// spare height is only the room its spacers ask for.
QSize neededSize(const QWidget *widget)
{
    return QSize(widget->sizeHint().width(), 0).expandedTo(leastSize(widget));
}

// The form at its own size: a scroll area would offer only a part of it. A screen too small for
// the form's least size gets scroll bars.
class FormScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override { return neededSize(widget()); }
    QSize minimumSizeHint() const override
    {
        QSize least = leastSize(widget());
        // Room beside the form for the window's head, buttons and frame.
        if (const QScreen *s = screen())
            least = least.boundedTo(s->availableSize() * 0.8);
        return least;
    }
};

// Most forms hold their fields in a scroll area of their own, whose size hint stops at a few
// dozen lines and which shrinks to almost nothing; where it has no scroll bar, its fields are
// clipped. Each is asked for its fields' size, so that the window opens with the form whole and
// can't be made smaller than the fields' least size. A field that the form shows or hides later
// changes those sizes: the window then grows to the form's new size, as far as the screen allows;
// it is never made smaller than it is.
class FormFit : public QObject
{
public:
    FormFit(QDialog &window, QScrollArea *formArea)
        : QObject(&window), window_(window), formArea_(formArea),
          formLeast_(formArea->widget()->minimumSize())
    {
    }

    // Fits the window to the form as it opens, and then watches the form.
    void open()
    {
        fit(QSize());
        formArea_->widget()->installEventFilter(this);
        for (QScrollArea *area : innerAreas())
            if (area->widget())
                area->widget()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The fitting itself makes the form lay itself out again: only a change of what the
        // fields need is fitted.
        if (event->type() == QEvent::LayoutRequest && needs() != fitted_)
            fit(window_.size());
        return false;
    }

private:
    QList<QScrollArea *> innerAreas() const
    {
        return formArea_->widget()->findChildren<QScrollArea *>();
    }

    // The sizes that the fields and the form ask for.
    QVector<QSize> needs() const
    {
        QVector<QSize> sizes;
        for (const QScrollArea *area : innerAreas()) {
            if (const QWidget *fields = area->widget())
                sizes << neededSize(fields) << leastSize(fields);
        }
        const QWidget *form = formArea_->widget();
        sizes << form->sizeHint() << form->minimumSizeHint();
        return sizes;
    }

    // Gives the window the size the form needs, or at least `from` when it is valid.
    void fit(QSize from)
    {
        QWidget *form = formArea_->widget();
        form->setMinimumSize(formLeast_);
        const auto fitInnerAreas = [this](QSize (*size)(const QWidget *)) {
            for (QScrollArea *area : innerAreas()) {
                if (const QWidget *fields = area->widget()) {
                    const int frame = 2 * area->frameWidth();
                    area->setMinimumSize(size(fields) + QSize(frame, frame));
                }
            }
            formArea_->updateGeometry(); // its hints follow the form's
            window_.layout()->activate();
        };
        fitInnerAreas(neededSize);
        QSize size = window_.sizeHint();
        fitInnerAreas(leastSize);
        // Held, so that a screen too small for it scrolls the form rather than squeezing it.
        form->setMinimumSize(leastSize(form));
        if (const QScreen *screen = window_.screen()) {
            // The window's frame, as far as it is known, is on the screen too.
            const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
            size = size.boundedTo(screen->availableSize() - frame);
        }
        if (from.isValid())
            size = size.expandedTo(from);
        window_.resize(size);
        keepOnTheScreen();
        fitted_ = needs();
    }

    // Moves the window back onto the screen when it has grown past an edge of it.
    void keepOnTheScreen()
    {
        const QScreen *screen = window_.screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        const QRect frame = window_.frameGeometry();
        QPoint at = frame.topLeft();
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - frame.width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - frame.height())));
        if (at != frame.topLeft())
            window_.move(at);
    }

    QDialog &window_;
    QScrollArea *formArea_;
    QSize formLeast_;       // the form's own least size
    QVector<QSize> fitted_; // what the fields and the form needed at the last fit
};

// Calls a function when the window is first shown: only then has the style polished every
// field, and the button box chosen its default button.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget &window, std::function<void()> then)
        : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && then_) {
            then_();
            then_ = nullptr;
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// Gives the focus to the first of the form's fields that Tab stops at: a dialog would give it
// to its default button when the first stop is a button.
void focusFirstField(QWidget &window, const QWidget *form)
{
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

QWidget *newFormArea(QDialog &window, QWidget *form)
{
    auto *area = new FormScrollArea(&window);
    area->setWidget(form);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // A scroll area shows no focus of its own, and the fields within it are the stops: Tab goes
    // from the form's last field to the window's buttons, and the window opens on the first
    // field. A field that the focus reaches is still scrolled into view.
    area->setFocusPolicy(Qt::NoFocus);
    for (QScrollArea *inner : form->findChildren<QScrollArea *>())
        inner->setFocusPolicy(Qt::NoFocus);
    auto *fit = new FormFit(window, area);
    new FirstShow(window, [&window, fit, form] {
        fit->open();
        focusFirstField(window, form);
    });
    return area;
}

void pressNoButtonOnReturn(QDialog &window)
{
    // The button box chooses its default button as it is shown.
    new FirstShow(window, [&window] {
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    });
}

QWidget *newWarningsLine(QDialog &window, const QStringList &warnings)
{
    // An element may carry any number of names: the window lays out the first few.
    constexpr int kShown = 10;
    QStringList shown = warnings.mid(0, kShown);
    for (QString &warning : shown)
        warning = escapeControls(warning);
    QString text = shown.join(QLatin1Char('\n'));
    if (warnings.size() > kShown)
        text += QStringLiteral("\n... and %1 more; 'pelquora-host run' lists them all")
                    .arg(warnings.size() - kShown);
    auto *line = new QLabel(text, &window);
    line->setObjectName(QStringLiteral("settingWarnings"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    return line;
}

void showActionHelp(ActionItem &action)
{
    const QString title = QStringLiteral("# ") + QLatin1String(action.getTypeName());
    QString key;
    for (const QFileInfo &page :
         QDir(QStringLiteral(":/help")).entryInfoList({QStringLiteral("*.md")})) {
        if (helpPage(page.completeBaseName()).section(QLatin1Char('\n'), 0, 0).trimmed() == title) {
            key = page.completeBaseName();
            break;
        }
    }
    openHelp(key, QString());
}
