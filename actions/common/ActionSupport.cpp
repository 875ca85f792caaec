/*
 * Implements the failure, setting and icon helpers that the text-mining actions share. The write
 * functions append attributes to a tag that the caller has opened and will close, while the icons
 * keep their images in members that later calls of at() reuse.
 */
#include "ActionSupport.h"

#include <pelquora/MainUI.h>
#include <pelquora/Utilities.h>

#include <QSvgRenderer>

namespace ActionSupport {

ToXMLStringTool xmlStringTool;

bool failRun(ActionItem &action, const QString &message)
{
    if (!message.isEmpty())
        MainUI::addLog(MainUI::LogError, message);
    // An action without global parameters has no run state; the error flag alone then tells of the
    // failure.
    if (action.globalParameters)
        action.globalParameters->runState = GlobalParameters::Failed;
    action.errorFlag = 1;
    return true;
}

void warn(const QString &message)
{
    MainUI::addLog(MainUI::LogWarning, message);
}

void writeAttribute(XmlOutStream &out, const char *name, const QString &value,
                    const QString &defaultValue)
{
    if (value == defaultValue)
        return;
    // An unwritable text is recorded, yet the attribute is still written.
    if (!xmlCanHold(value))
        out.recordUnwritable(QString::fromLatin1(name));
    out << " " << name << "='" << xmlStringTool.toXML(value) << "'";
}

void writeAttribute(XmlOutStream &out, const char *name, int value, int defaultValue)
{
    if (value != defaultValue)
        out << " " << name << "='" << value << "'";
}

void writeFlag(XmlOutStream &out, const char *name, bool value, bool defaultValue)
{
    if (value != defaultValue)
        out << " " << name << "='" << (value ? "1" : "0") << "'";
}

QStringList textMiningCategories()
{
    return {QStringLiteral("350_Text Mining")};
}

PngIcon::PngIcon(const char *resource) : source_(QString::fromLatin1(resource)) {}

QPixmap *PngIcon::at(double size)
{
    return resizeIcon(size, source_, cache_);
}

SvgIcon::SvgIcon(const char *resource) : resource_(resource) {}

// Defined here because deleting the renderer needs the complete QSvgRenderer type, which the
// header only declares.
SvgIcon::~SvgIcon() = default;

// The core parses the image into the slot on the first call; the icon takes what it put there.
QPixmap *SvgIcon::at(double size)
{
    QSvgRenderer *slot = renderer_.get();
    QPixmap *pixmap = renderSVG(size, QString::fromLatin1(resource_), pixmap_, &slot);
    // Reset only on a change: resetting the pointer to the object it already owns would delete the
    // renderer still in use.
    if (slot != renderer_.get())
        renderer_.reset(slot);
    return pixmap;
}

} // namespace ActionSupport
