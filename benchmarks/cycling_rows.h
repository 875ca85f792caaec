#pragma once

// Input rows served round and round without end, and an output that only counts rows, so that a
// benchmark measures an action's step and little else.

#include <pelquora/ActionItem.h>

#include <QStringList>

#include <memory>
#include <vector>

class CyclingRows : public RowSource
{
public:
    // One text column named column, one row per text.
    CyclingRows(const QString &column, const QStringList &texts)
    {
        for (const QString &text : texts) {
            auto row = std::make_unique<OneRow>();
            row->setNumberOfColumns(1);
            row->setColName(0, column);
            row->setColAsString(0, text);
            rows_.push_back(std::move(row));
        }
    }

    OneRow *nextRow() override
    {
        OneRow *row = rows_[next_].get();
        next_ = (next_ + 1) % rows_.size();
        return row;
    }

private:
    std::vector<std::unique_ptr<OneRow>> rows_;
    std::size_t next_ = 0;
};

class CountingSink : public RowSink
{
public:
    void writeRow(const OneRow &) override { ++rows; }
    long long rows = 0;
};

// A run of action on cycling rows, ready for one action.step() per row.
struct CyclingRun
{
    CyclingRun(ActionItem &action, const QString &column, const QStringList &texts)
        : source(column, texts)
    {
        context.runState = GlobalParameters::Running;
        action.setGlobalParameters(&context);
        action.connectInPin(0, &source);
        action.connectOutPin(&sink);
        action.init();
        action.setRunFunction();
    }

    CyclingRows source;
    CountingSink sink;
    GlobalParameters context;
};
