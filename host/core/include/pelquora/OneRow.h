#pragma once

#include "Export.h"
#include "MetaInfo.h"
#include "RowBuffer.h"

#include <QHash>
#include <QString>
#include <QVector>

// One sort key of a table: the column it is sorted on and the key's type.
struct SortInfo
{
    // The types a key may have: 'A' (the default), 'Z', '0', '9', 'I' and 'D'. Nothing here
    // reads a type as one order of the values or another: under each of them the rows of one
    // value stand together, which is what the host checks and all that an action relies on.
    static constexpr char kTypes[] = "AZ09ID";
    static constexpr bool isType(char type)
    {
        for (const char *t = kTypes; *t; ++t)
            if (*t == type)
                return true;
        return false;
    }

    int column = -1;
    char type = 'A';
};

// One row of a pin: the column names and meta types, and one cell pointer per column.
// Cells are not owned by the row: a pass-through cell is the input row's pointer, a new
// cell lives in the writer's RowBuffer. A null cell pointer is a missing value of any
// type. The setColAs* calls build their cells in the row's own buffer, which the host
// resets when it has taken the row.
class PELQUORACORE_EXPORT OneRow
{
public:
    OneRow() = default;
    OneRow(const OneRow &) = delete;
    OneRow &operator=(const OneRow &) = delete;

    int getNumberOfColumns() const { return cells_.size(); }
    void setNumberOfColumns(int n);

    // Index of the column, or -1.
    int getIndexOfColumn(const QString &name) const;
    const QString &colName(int i) const { return names_[i]; }
    void setColName(int i, const QString &name);
    void setColName(const QVector<QString> &names);
    QVector<QString> getColNamesDeep() const;

    const MetaInfo &getMetaType(int i) const { return metas_[i]; }
    void setMetaType(int i, const MetaInfo &meta) { metas_[i] = meta; }

    // The cell as text, built in scratch, which the result refers to. A missing cell
    // gives a null text; numbers are written as the CSV writer does.
    const QString &col(int i, QString &scratch) const;
    // The cell's UTF-16 units: their count, with *units at the first unit's bytes (read
    // them with TextCell::unitAt). A missing or non-text cell gives 0 and null.
    int col(int i, const unsigned char **units) const;
    // The cell as a number: a double or integer cell, or a text cell that holds one.
    double colAsDouble(int i, bool *ok) const;

    char *cell(int i) const { return cells_[i]; }
    void setCol(int i, char *cell) { cells_[i] = cell; }
    bool setColAsString(int i, const QString &text);
    bool setColAsKey(int i, qint32 value);
    bool setColAsDouble(int i, double value);
    char **getAllColForWrite() { return cells_.data(); }
    char *const *getAllCol() const { return cells_.data(); }

    // Column count, names, meta types, sort keys and cell pointers.
    void copyFrom(const OneRow &row);

    void releaseOwnCells() { own_.reset(); }

    // The table's sort keys, the first one first; none when no order is declared.
    const QVector<SortInfo> &sortInfos() const { return sortInfos_; }
    void setSortInfos(const QVector<SortInfo> &keys) { sortInfos_ = keys; }

private:
    QVector<SortInfo> sortInfos_;
    QVector<QString> names_;
    QVector<MetaInfo> metas_;
    QVector<char *> cells_;
    mutable QHash<QString, int> index_;
    mutable bool indexValid_ = false;
    RowBuffer own_{256};
};
