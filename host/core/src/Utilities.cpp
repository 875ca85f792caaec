#include "pelquora/Utilities.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

void makeSureOfAddressSpace(std::size_t bytes)
{
    void *room =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    ::munmap(room, bytes);
}

QString removePonctuation(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        uint cp = c.unicode();
        int units = 1;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            units = 2;
        }
        switch (QChar::category(cp)) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            break;
        default:
            out.append(text.constData() + i, units);
        }
        i += units - 1;
    }
    return out;
}

QString detach(const QString &text)
{
    return QString(text.constData(), text.size());
}

namespace {

// Merges the sorted runs [lo, mid) and [mid, hi) of keys and items through the scratch
// arrays; equal keys keep their order.
void mergeRuns(int *keys, void **items, int lo, int mid, int hi, int *k, void **v)
{
    int a = lo, b = mid, o = 0;
    while (a < mid && b < hi) {
        if (keys[b] < keys[a]) {
            k[o] = keys[b];
            v[o++] = items[b++];
        } else {
            k[o] = keys[a];
            v[o++] = items[a++];
        }
    }
    while (a < mid) {
        k[o] = keys[a];
        v[o++] = items[a++];
    }
    while (b < hi) {
        k[o] = keys[b];
        v[o++] = items[b++];
    }
    std::memcpy(keys + lo, k, sizeof(int) * o);
    std::memcpy(items + lo, v, sizeof(void *) * o);
}

void insertionSort(int *keys, void **items, int lo, int hi)
{
    for (int i = lo + 1; i < hi; ++i) {
        int key = keys[i];
        void *item = items[i];
        int j = i;
        for (; j > lo && key < keys[j - 1]; --j) {
            keys[j] = keys[j - 1];
            items[j] = items[j - 1];
        }
        keys[j] = key;
        items[j] = item;
    }
}

} // namespace

void sortIntVoidStar(int *keys, void **items, int first, int last)
{
    const int n = last - first;
    if (n < 2)
        return;
    constexpr int kRun = 32;
    for (int lo = first; lo < last; lo += kRun)
        insertionSort(keys, items, lo, std::min(lo + kRun, last));
    if (n <= kRun)
        return;
    std::unique_ptr<int[]> k(new (std::nothrow) int[n]);
    std::unique_ptr<void *[]> v(new (std::nothrow) void *[n]);
    if (!k || !v) {
        // No scratch memory: the slow sort is still stable.
        insertionSort(keys, items, first, last);
        return;
    }
    for (int width = kRun; width < n; width *= 2) {
        for (int lo = first; lo + width < last; lo += 2 * width)
            mergeRuns(keys, items, lo, lo + width, std::min(lo + 2 * width, last), k.get(),
                      v.get());
    }
}

void sortUIntNoAllocation(uint32_t *keys, int first, int last, uint32_t **scratch, int *scratchSize)
{
    const int n = last - first;
    if (n < 2)
        return;
    uint32_t *a = keys + first;
    if (n <= 32 || !scratch || !*scratch || !scratchSize || *scratchSize < n) {
        std::sort(a, a + n);
        return;
    }
    // Least significant digit first, four passes of eight bits through the scratch area.
    uint32_t *b = *scratch;
    uint32_t *from = a, *to = b;
    for (int shift = 0; shift < 32; shift += 8) {
        int count[257] = {};
        for (int i = 0; i < n; ++i)
            ++count[((from[i] >> shift) & 0xFF) + 1];
        for (int d = 0; d < 256; ++d)
            count[d + 1] += count[d];
        for (int i = 0; i < n; ++i)
            to[count[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Four passes: the keys are back in place.
}

QString stringFromStringList(const QStringList &list, int maxLength)
{
    QString caption = list.join(QStringLiteral(", "));
    if (maxLength > 3 && caption.size() > maxLength)
        caption = caption.left(maxLength - 3) + QStringLiteral("...");
    return caption;
}

namespace {

// A help window's object name, by which the help window of a window is found.
constexpr char helpWindowName[] = "helpWindow";

// The resource of the help page of key, the index for the empty key.
QString pagePath(const QString &key)
{
    return QStringLiteral(":/help/%1.md").arg(key.isEmpty() ? QStringLiteral("index") : key);
}

// The width of the help window: enough for the page's widest picture or unbroken line, so that
// nothing scrolls sideways, as far as the screen allows; never narrower than leastWidth, at which
// a page of text reads well.
int helpWindowWidth(const QDialog &dialog, QTextBrowser &browser)
{
    constexpr int leastWidth = 640;
    const QMargins margins = dialog.layout()->contentsMargins();
    const int around = margins.left() + margins.right() + 2 * browser.frameWidth() +
                       browser.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                    browser.verticalScrollBar());
    int most = std::numeric_limits<int>::max();
    if (const QScreen *screen = dialog.screen())
        most = screen->availableSize().width() - around;
    // The width the page is laid out at, and the width it then takes.
    QTextDocument *page = browser.document();
    const auto laidOut = [page](int width) {
        page->setTextWidth(width);
        return qCeil(page->size().width());
    };
    int width = qMax(leastWidth - around, laidOut(0)); // each line as narrow as it can be
    // At some widths a table's columns, rounded, take a pixel or two more than the page has: the
    // page then gets the width it takes.
    for (int tries = 0; tries < 4 && width < most; ++tries) {
        const int taken = laidOut(width);
        if (taken <= width)
            break;
        width = taken;
    }
    page->setTextWidth(-1); // the browser lays the page out at its own width again
    return qMin(width, most) + around;
}

// The text of the page's first heading, or the empty text when it has none.
QString pageTitle(const QTextDocument &page)
{
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1)
            return block.text();
    }
    return QString();
}

// The window that help is asked from: the active one or, while none is, the modal one. The help
// asked from a help window is that of the window it belongs to.
QWidget *helpOwner()
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (owner && owner->objectName() == QLatin1String(helpWindowName))
        owner = owner->parentWidget();
    return owner;
}

// The help window of owner, a window of the program or none, if it has one.
QDialog *helpWindowOf(const QWidget *owner)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(helpWindowName) &&
            window->parentWidget() == owner)
            return qobject_cast<QDialog *>(window);
    }
    return nullptr;
}

// A help window for owner, titled with the title of the page it shows.
QDialog *newHelpWindow(QWidget *owner)
{
    auto *window = new QDialog(owner);
    window->setObjectName(QLatin1String(helpWindowName));
    auto *layout = new QVBoxLayout(window);
    auto *browser = new QTextBrowser(window);
    layout->addWidget(browser);
    QObject::connect(browser, &QTextBrowser::sourceChanged, window, [window, browser] {
        const QString title = pageTitle(*browser->document());
        window->setWindowTitle(title.isEmpty() ? QObject::tr("Help")
                                               : QObject::tr("%1 - Help").arg(title));
    });
    return window;
}

} // namespace

QString helpPage(const QString &key)
{
    QFile page(pagePath(key));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

void openHelp(const QString &key, const QString &)
{
    const QString shown = helpPage(key).isNull() ? QString() : key;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stdout, "%s\n", helpPage(shown).toUtf8().constData());
        return;
    }
    QWidget *owner = helpOwner();
    QDialog *window = helpWindowOf(owner);
    const bool opened = window != nullptr;
    if (!opened)
        window = newHelpWindow(owner);
    auto *browser = window->findChild<QTextBrowser *>();
    const QUrl page(QStringLiteral("qrc") + pagePath(shown));
    if (browser->source() != page) {
        browser->setSource(page);
        const int width = helpWindowWidth(*window, *browser);
        if (opened)
            window->resize(qMax(width, window->width()), window->height());
        else
            window->resize(width, 560);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QPixmap *resizeIcon(double size, const QPixmap &source, QPixmap &cache)
{
    const int px = qMax(1, qRound(size));
    if (cache.isNull() || cache.width() != px)
        cache = source.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return &cache;
}

QPixmap *renderSVG(double size, const QString &path, QPixmap &pixmap, QSvgRenderer **renderer)
{
    const int px = qMax(1, qRound(size));
    if (!*renderer)
        *renderer = new QSvgRenderer(path);
    if (pixmap.isNull() || pixmap.width() != px) {
        pixmap = QPixmap(px, px);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        (*renderer)->render(&painter);
    }
    return &pixmap;
}
