#pragma once

#include <pelquora/ActionItem.h>
#include <pelquora/XmlTools.h>

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QSvgRenderer;

// What the five text-mining actions share: failing a run, saving a setting unless it has
// its default, their icons and category, and passing a row's cells through.
namespace ActionSupport {

// The one escaping tool of every saveXML.
extern ToXMLStringTool xmlStringTool;

// Records a failure: the message (when not empty) goes to the log as an error, the run
// state becomes Failed and the action's error flag is set. Returns true, the answer of a
// step function that has finished.
bool failRun(ActionItem &action, const QString &message);
// A warning in the log; the run goes on.
void warn(const QString &message);

// " name='value'" unless the value equals its default. Texts are escaped, and one that XML
// cannot hold is recorded by out under the attribute's name; a flag is written as the
// literal of its non-default value, "1" or "0".
void writeAttribute(XmlOutStream &out, const char *name, const QString &value,
                    const QString &defaultValue);
void writeAttribute(XmlOutStream &out, const char *name, int value, int defaultValue);
void writeFlag(XmlOutStream &out, const char *name, bool value, bool defaultValue);

// The palette category of the text-mining actions, a new list on every call.
QStringList textMiningCategories();

// A PNG icon resource, loaded on first use and scaled once per size. Each action class
// keeps one as a function-static object.
class PngIcon
{
public:
    explicit PngIcon(const char *resource);
    QPixmap *at(double size);

private:
    QPixmap source_;
    QPixmap cache_;
};

// The same for an SVG icon resource, parsed on first use; the icon owns the parsed image.
class SvgIcon
{
public:
    explicit SvgIcon(const char *resource);
    ~SvgIcon();
    QPixmap *at(double size);

private:
    const char *resource_;
    QPixmap pixmap_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// Shares the input row's cells with the first cells of the output row.
inline void passThroughCells(const OneRow &in, OneRow &out)
{
    char **cells = out.getAllColForWrite();
    char *const *source = in.getAllCol();
    const int n = in.getNumberOfColumns();
    for (int i = 0; i < n; ++i)
        cells[i] = source[i];
}

} // namespace ActionSupport
