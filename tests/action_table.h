#pragma once

// A small table for an action's input pin, the rows that an action writes, and a run from init()
// to close() with the log it wrote.

#include <pelquora/ActionItem.h>
#include <pelquora/Cells.h>
#include <pelquora/GlobalParameters.h>
#include <pelquora/MainUI.h>
#include <pelquora/XMLNode.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// Input rows. Columns are text unless given a type ('F' double, 'K' integer); a null text is a
// missing cell.
class TableSource : public RowSource
{
public:
    explicit TableSource(QStringList columns, QVector<char> types = {})
        : columns_(std::move(columns)), types_(std::move(types))
    {
        types_.resize(columns_.size());
    }

    OneRow &add(const QStringList &cells)
    {
        auto row = std::make_unique<OneRow>();
        row->setNumberOfColumns(columns_.size());
        for (int i = 0; i < columns_.size(); ++i) {
            row->setColName(i, columns_[i]);
            const QString &cell = i < cells.size() ? cells[i] : QString();
            if (types_[i] == 'F' || types_[i] == 'K')
                row->setMetaType(i, MetaInfo(types_[i], -1));
            if (cell.isNull())
                row->setCol(i, nullptr);
            else if (types_[i] == 'F')
                row->setColAsDouble(i, cell.toDouble());
            else if (types_[i] == 'K')
                row->setColAsKey(i, cell.toInt());
            else
                row->setColAsString(i, cell);
        }
        rows_.push_back(std::move(row));
        return *rows_.back();
    }

    // Sets a cell to raw bytes, which the source keeps.
    void setRaw(OneRow &row, int column, QByteArray bytes)
    {
        raw_.push_back(std::move(bytes));
        row.setCol(column, raw_.back().data());
    }

    OneRow *nextRow() override { return next_ < rows_.size() ? rows_[next_++].get() : nullptr; }

private:
    QStringList columns_;
    QVector<char> types_;
    std::vector<std::unique_ptr<OneRow>> rows_;
    std::vector<QByteArray> raw_;
    std::size_t next_ = 0;
};

// Output rows: the first row's column names and types, every cell as text, and the bytes of
// every text cell (null for a missing cell pointer).
class TableSink : public RowSink
{
public:
    void writeRow(const OneRow &row) override
    {
        if (columns.isEmpty()) {
            for (int i = 0; i < row.getNumberOfColumns(); ++i) {
                columns << row.colName(i);
                types << row.getMetaType(i).code;
            }
        }
        QStringList texts;
        QVector<QByteArray> cells;
        for (int i = 0; i < row.getNumberOfColumns(); ++i) {
            QString scratch;
            texts << row.col(i, scratch);
            const auto *cell = reinterpret_cast<const unsigned char *>(row.cell(i));
            if (cell && !row.getMetaType(i).isNumeric())
                cells << QByteArray(row.cell(i), int(TextCell::cellSize(cell)));
            else
                cells << QByteArray();
        }
        rows << texts;
        bytes << cells;
    }

    QStringList columns;
    QVector<int> types;
    QVector<QStringList> rows;
    QVector<QVector<QByteArray>> bytes;
};

// The log lines written during the object's life, as "level: text". Only one may exist at a time.
class LogCapture
{
public:
    LogCapture()
    {
        MainUI::setLogHandler([this](int level, const QString &text) {
            QMutexLocker lock(&mutex_);
            lines_ << QString::number(level) + QStringLiteral(": ") + text;
        });
    }
    ~LogCapture() { MainUI::setLogHandler(nullptr); }

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
};

// One run of action on source into sink, as the host drives it. Returns the number of steps.
inline int runAction(ActionItem &action, RowSource &source, RowSink &sink,
                     GlobalParameters &context)
{
    action.setGlobalParameters(&context);
    action.connectInPin(0, &source);
    action.connectOutPin(&sink);
    context.runState = GlobalParameters::Running;
    action.errorFlag = 0;
    action.warningFlag = 0;
    int steps = 0;
    if (action.init() == 0) {
        action.setRunFunction();
        while (++steps < 100000 && !action.step()) {
        }
    }
    action.close();
    return steps;
}

// A run's outcome: the rows written, the log, and the run state and flags at its end.
struct RunOutcome
{
    TableSink sink;
    QStringList log;
    GlobalParameters context;
    int state = 0;
    char errorFlag = 0;
    char warningFlag = 0;
};

inline std::unique_ptr<RunOutcome> runLogged(ActionItem &action, RowSource &source)
{
    auto outcome = std::make_unique<RunOutcome>();
    LogCapture log;
    runAction(action, source, outcome->sink, outcome->context);
    outcome->log = log.lines();
    outcome->state = outcome->context.runState;
    outcome->errorFlag = action.errorFlag;
    outcome->warningFlag = action.warningFlag;
    return outcome;
}

// An action built from its saved element.
template <class Action> std::unique_ptr<Action> actionFromElement(const QString &element)
{
    QString error;
    const XMLNode node = XMLNode::parseString(element, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return std::make_unique<Action>(node, nullptr);
}
