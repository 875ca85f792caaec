/*
 * Gives an action its neutral default answers and moves rows through its pins. connectInPin
 * attaches a source to a pin, getNextRowFromInPin pulls a row from it and remembers it for
 * getCurRowFromInPin, and setRowReadyForOutput hands outputRow_ to the sink. Saving and copying
 * share one path, since clone builds its copy from the XML that saveXML writes.
 */
#include "pelquora/ActionItem.h"

#include "pelquora/UpdateClassWidget.h"

RowSource::~RowSource() = default;
RowSink::~RowSink() = default;

ActionItem::ActionItem(XMLNode node, GlobalParameters *context)
    : globalParameters(context), node_(std::move(node))
{
    // The attribute that saveAI writes for every action is one of its settings, though this
    // host makes no use of it: read, it is not reported as unknown.
    node_.getAttribute("version");
}

ActionItem::~ActionItem() = default;

UpdateClassWidget *ActionItem::createPropertiesWidget(QWidget *)
{
    return nullptr;
}
QPixmap *ActionItem::getIcon(double)
{
    return nullptr;
}
// Only the count changes here: the entries of inPins_, which the row methods check against, grow
// in connectInPin.
void ActionItem::addPinIn()
{
    ++inputPinCount;
}
void ActionItem::addPinOut() {}
void ActionItem::removePinIn()
{
    if (inputPinCount > 0)
        --inputPinCount;
}
void ActionItem::removePinOut() {}
QString ActionItem::getDescription()
{
    return QString();
}
void ActionItem::showHelp() {}
QStringList ActionItem::getFileTypes()
{
    return {};
}
QStringList ActionItem::getCategories()
{
    return {};
}
QStringList ActionItem::getKeywords()
{
    return {};
}
QStringList ActionItem::getAlternativeNames()
{
    return {};
}

// The copy holds just what saveXML writes, so a setting left out there is lost in it. The result
// is null when a text value cannot be held by XML or when the saved text does not parse.
ActionItem *ActionItem::clone(GlobalParameters *context)
{
    XmlOutStream out;
    saveXML(out, QString::fromLatin1(getTypeName()));
    if (!out.unwritableSettings().isEmpty())
        return nullptr;
    const XMLNode node = XMLNode::parseString(out.toQString());
    return node.isEmpty() ? nullptr : createFromXML(node, context);
}

void ActionItem::saveXML(XmlOutStream &out, QString tag)
{
    saveAI(out, tag, 1.0);
    out << "/>\n";
}

// Forgets the row that an earlier run left on each pin, while the sources and upstream actions
// stay connected.
char ActionItem::init()
{
    for (InPin &pin : inPins_)
        pin.current = nullptr;
    return 0;
}

char ActionItem::close()
{
    return 0;
}
void ActionItem::setRunFunction() {}
void ActionItem::wakeAll() {}
float ActionItem::computeCompletion() const
{
    return -1.0f;
}
bool ActionItem::completionIn2Pass() const
{
    return false;
}
char ActionItem::canRunInParallel(QString, bool *answer)
{
    *answer = false;
    return 0;
}
char ActionItem::fullTableRequiredToComputeMetas(int, bool *answer)
{
    *answer = false;
    return 0;
}
QString ActionItem::getHDFile(int, bool)
{
    return QString();
}
quint64 ActionItem::getHDTime() const
{
    return 0;
}
void ActionItem::clearHDFile() {}

// Leaves the start tag open so that further attributes can follow; the caller ends it, as saveXML
// does with "/>". Version 1.0 comes out as version='1'.
void ActionItem::saveAI(XmlOutStream &out, const QString &tag, double version)
{
    out << "<" << tag << " version='" << version << "'";
}

// Whatever the source returns, null included, becomes the pin's current row, so getCurRowFromInPin
// agrees with the last pull. A pin out of range or without a source gives null.
OneRow *ActionItem::getNextRowFromInPin(int pin)
{
    if (pin < 0 || pin >= inPins_.size() || !inPins_[pin].source)
        return nullptr;
    inPins_[pin].current = inPins_[pin].source->nextRow();
    return inPins_[pin].current;
}

OneRow *ActionItem::getCurRowFromInPin(int pin) const
{
    return pin >= 0 && pin < inPins_.size() ? inPins_[pin].current : nullptr;
}

// Only pin 0 reaches the sink, but the row's own cells are released for every pin, and after the
// write, because the sink is given outputRow_ itself.
void ActionItem::setRowReadyForOutput(int pin)
{
    if (pin == 0 && sink_)
        sink_->writeRow(outputRow_);
    outputRow_.releaseOwnCells();
}

ActionItem *ActionItem::getActionItemOnInPin(int pin) const
{
    return pin >= 0 && pin < inPins_.size() ? inPins_[pin].upstream : nullptr;
}

// Pins may be connected in any order: connecting pin 2 first makes three entries. Connecting a pin
// again replaces its source and upstream action and clears its current row.
void ActionItem::connectInPin(int pin, RowSource *source, ActionItem *upstream)
{
    if (pin >= inPins_.size())
        inPins_.resize(pin + 1);
    inPins_[pin] = InPin{source, upstream, nullptr};
}
