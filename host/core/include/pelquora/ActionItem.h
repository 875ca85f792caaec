#pragma once

#include "Export.h"
#include "GlobalParameters.h"
#include "OneRow.h"
#include "XMLNode.h"
#include "XmlOutStream.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QPixmap;
class QWidget;
class UpdateClassWidget;
class ActionItem;

// Where an input pin's rows come from. nextRow() gives the next row, or null at the end of
// the input; a source that fails sets the run state to Failed before it answers null, so
// that an error never looks like a good end of input.
class PELQUORACORE_EXPORT RowSource
{
public:
    virtual ~RowSource();
    virtual OneRow *nextRow() = 0;
};

// Where the output pin's rows go. The row and its cells are valid only during the call.
class PELQUORACORE_EXPORT RowSink
{
public:
    virtual ~RowSink();
    virtual void writeRow(const OneRow &row) = 0;
};

// The base of every action. The host builds an action from its XML element, wires its
// pins, calls init() and setRunFunction(), then calls step() until it answers true, and
// close() at the end. The virtual functions are in the order of the host's table.
class PELQUORACORE_EXPORT ActionItem
{
public:
    // The step function: false asks to be called again, true means finished or failed.
    using RunFunction = bool (ActionItem::*)();

    ActionItem(XMLNode node, GlobalParameters *context);

    virtual const char *getTypeName() = 0;
    virtual UpdateClassWidget *createPropertiesWidget(QWidget *parent);
    virtual QPixmap *getIcon(double size);
    virtual void addPinIn();
    virtual void addPinOut();
    virtual void removePinIn();
    virtual void removePinOut();
    virtual QString getDescription();
    virtual void showHelp();
    virtual QStringList getFileTypes();
    virtual QStringList getCategories();
    virtual QStringList getKeywords();
    virtual QStringList getAlternativeNames();
    // A new action with the same settings: this one saved and built again. Null when the
    // saved element does not read back, as when a setting holds text XML cannot hold.
    virtual ActionItem *clone(GlobalParameters *context);
    virtual void saveXML(XmlOutStream &out, QString tag);
    virtual char init();
    virtual char close();
    virtual void setRunFunction();
    virtual void wakeAll();
    virtual float computeCompletion() const;
    virtual bool completionIn2Pass() const;
    virtual char canRunInParallel(QString reason, bool *answer);
    virtual char fullTableRequiredToComputeMetas(int pin, bool *answer);
    virtual QString getHDFile(int pin, bool create);
    virtual quint64 getHDTime() const;
    virtual void clearHDFile();
    virtual ~ActionItem();
    virtual ActionItem *createFromXML(XMLNode node, GlobalParameters *context) = 0;

    // Writes "<tag version='v'" and leaves the start tag open for the action's attributes.
    void saveAI(XmlOutStream &out, const QString &tag, double version);

    // Row access for the step functions.
    OneRow *getNextRowFromInPin(int pin);
    OneRow *getCurRowFromInPin(int pin) const;
    OneRow *getOutputRowForOutputPin(int pin) { return pin == 0 ? &outputRow_ : nullptr; }
    void setRowReadyForOutput(int pin);
    ActionItem *getActionItemOnInPin(int pin) const;
    float completion() const { return computeCompletion(); }
    int getIdx() const { return idx_; }
    // False when the host wants only the output columns.
    bool mustComputeFull() const { return mustComputeFull_; }
    // The text with the host's expansions; this host has none.
    QString expandString(const QString &text) const { return text; }

    // Host side: wiring and driving a run.
    void connectInPin(int pin, RowSource *source, ActionItem *upstream = nullptr);
    void connectOutPin(RowSink *sink) { sink_ = sink; }
    void setIdx(int idx) { idx_ = idx; }
    void setMustComputeFull(bool full) { mustComputeFull_ = full; }
    void setGlobalParameters(GlobalParameters *context) { globalParameters = context; }
    const XMLNode &xmlNode() const { return node_; }
    bool step()
    {
        RunFunction f = runFunction;
        return (this->*f)();
    }

    RunFunction runFunction = nullptr;
    char errorFlag = 0;
    char warningFlag = 0;
    int inputPinCount = 1;
    int hostCounter = 0;
    GlobalParameters *globalParameters;

private:
    struct InPin
    {
        RowSource *source = nullptr;
        ActionItem *upstream = nullptr;
        OneRow *current = nullptr;
    };

    XMLNode node_;
    QVector<InPin> inPins_;
    RowSink *sink_ = nullptr;
    OneRow outputRow_;
    int idx_ = 0;
    bool mustComputeFull_ = true;
};
