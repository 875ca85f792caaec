/*
 * Holds a row as parallel vectors of names, meta types and cell pointers, where a null pointer is
 * a missing cell and the meta code says how the bytes are read. Readers decode a cell on demand;
 * setters put a new cell in own_ and store its address. The name index is built at a lookup and
 * marked stale when names change. Numbers go through memcpy, as a cell's address need not be
 * aligned for them.
 */
#include "pelquora/OneRow.h"

#include "NumberText.h"
#include "pelquora/Cells.h"

#include <QtEndian>

#include <cstring>

void OneRow::setNumberOfColumns(int n)
{
    names_.resize(n);
    metas_.resize(n);
    cells_.resize(n);
    indexValid_ = false;
}

int OneRow::getIndexOfColumn(const QString &name) const
{
    if (!indexValid_) {
        index_.clear();
        // The first of equal names wins.
        for (int i = names_.size() - 1; i >= 0; --i)
            index_.insert(names_[i], i);
        indexValid_ = true;
    }
    return index_.value(name, -1);
}

void OneRow::setColName(int i, const QString &name)
{
    names_[i] = name;
    indexValid_ = false;
}

void OneRow::setColName(const QVector<QString> &names)
{
    // Sizes metas_ and cells_ to match the names, and marks the index stale.
    setNumberOfColumns(names.size());
    names_ = names;
}

QVector<QString> OneRow::getColNamesDeep() const
{
    QVector<QString> copy;
    copy.reserve(names_.size());
    // Building from the characters and the length makes a copy that shares no data with names_,
    // which a plain append would.
    for (const QString &n : names_)
        copy.append(QString(n.constData(), n.size()));
    return copy;
}

// The result is scratch itself, so it holds only until scratch is used again or goes away.
const QString &OneRow::col(int i, QString &scratch) const
{
    const char *c = cells_[i];
    if (!c) {
        scratch = QString();
        return scratch;
    }
    switch (metas_[i].code) {
    case MetaInfo::Double: {
        double v;
        std::memcpy(&v, c, sizeof v);
        scratch = NumberText::formatDouble(v, 0);
        return scratch;
    }
    case MetaInfo::Key: {
        qint32 v;
        std::memcpy(&v, c, sizeof v);
        scratch = QString::number(v);
        return scratch;
    }
    default:
        break;
    }
    const unsigned char *units;
    int n = col(i, &units);
    if (!units) {
        scratch = QString();
        return scratch;
    }
    scratch.resize(n);
    QChar *out = scratch.data();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(out, units, 2 * std::size_t(n)); // the cell's units are this machine's QChars
#else
    for (int k = 0; k < n; ++k)
        out[k] = QChar(TextCell::unitAt(units, k));
#endif
    return scratch;
}

int OneRow::col(int i, const unsigned char **units) const
{
    const auto *c = reinterpret_cast<const unsigned char *>(cells_[i]);
    *units = nullptr;
    // A numeric cell holds raw number bytes, not units, so it gives null just as a missing cell
    // does.
    if (!c || metas_[i].isNumeric())
        return 0;
    return int(TextCell::textOf(c, units));
}

double OneRow::colAsDouble(int i, bool *ok) const
{
    const char *c = cells_[i];
    *ok = false;
    if (!c)
        return 0;
    if (metas_[i].code == MetaInfo::Double) {
        double v;
        std::memcpy(&v, c, sizeof v);
        *ok = true;
        return v;
    }
    if (metas_[i].code == MetaInfo::Key) {
        qint32 v;
        std::memcpy(&v, c, sizeof v);
        *ok = true;
        return v;
    }
    // Text must be a number in full: "1.5" gives 1.5, while "1.5 kg" leaves ok false.
    QString scratch;
    const QString &text = col(i, scratch);
    if (text.isNull())
        return 0;
    return NumberText::parseDouble(text, ok);
}

bool OneRow::setColAsString(int i, const QString &text)
{
    cells_[i] = bytesFromQString(own_, text);
    return cells_[i] != nullptr;
}

// The meta type is not touched: the column must already be a Key for the readers to decode these
// bytes rightly. When memory runs out, the cell is left missing.
bool OneRow::setColAsKey(int i, qint32 value)
{
    cells_[i] = own_.alloc(sizeof value);
    if (cells_[i])
        std::memcpy(cells_[i], &value, sizeof value);
    return cells_[i] != nullptr;
}

bool OneRow::setColAsDouble(int i, double value)
{
    cells_[i] = own_.alloc(sizeof value);
    if (cells_[i])
        std::memcpy(cells_[i], &value, sizeof value);
    return cells_[i] != nullptr;
}

// Copies the cell pointers, not the bytes they point to, so the cells are valid here only as long
// as the memory behind the source's cells is.
void OneRow::copyFrom(const OneRow &row)
{
    names_ = row.names_;
    metas_ = row.metas_;
    cells_ = row.cells_;
    sortInfos_ = row.sortInfos_;
    indexValid_ = false;
}
