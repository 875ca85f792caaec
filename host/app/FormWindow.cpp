#include "FormWindow.h"

#include <QDialog>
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
// can't be made smaller than the fields' least size.
void fitToForm(QDialog &window, QScrollArea *formArea)
{
    QWidget *form = formArea->widget();
    const auto fitInnerAreas = [&window, form, formArea](QSize (*size)(const QWidget *)) {
        for (QScrollArea *area : form->findChildren<QScrollArea *>()) {
            if (const QWidget *fields = area->widget()) {
                const int frame = 2 * area->frameWidth();
                area->setMinimumSize(size(fields) + QSize(frame, frame));
            }
        }
        formArea->updateGeometry(); // its hints follow the form's
        window.layout()->activate();
    };
    fitInnerAreas(neededSize);
    QSize size = window.sizeHint();
    fitInnerAreas(leastSize);
    // Held, so that a screen too small for it scrolls the form rather than squeezing it.
    form->setMinimumSize(leastSize(form));
    if (const QScreen *screen = window.screen())
        size = size.boundedTo(screen->availableSize());
    window.resize(size);
}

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

} // namespace

QWidget *newFormArea(QDialog &window, QWidget *form)
{
    auto *area = new FormScrollArea(&window);
    area->setWidget(form);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    new FirstShow(window, [&window, area] { fitToForm(window, area); });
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
    auto *line = new QLabel(warnings.join(QLatin1Char('\n')), &window);
    line->setObjectName(QStringLiteral("settingWarnings"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    return line;
}
