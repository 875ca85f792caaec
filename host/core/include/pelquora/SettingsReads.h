#pragma once

#include "Export.h"
#include "XMLNode.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

// The values that one setting of an action is told to take, and what the action does with a
// value outside them, said so that it ends a warning: "it acts as 0", "nothing is merged".
struct SettingRange
{
    enum class Kind
    {
        WholeNumber, // read by xmltoi
        Number,      // read by xmltof
    };
    Kind kind = Kind::WholeNumber;
    // The values it takes, when it takes some of them only; else the bounds, each inclusive
    // and either left open.
    QVector<double> items;
    std::optional<double> least, most;
    QString outside;    // what a value that is not an item does
    QString below;      // a value below least
    QString above;      // a value above most
    QString notANumber; // NaN, with bounds
};

// The ranges of an action's settings, by attribute name.
using SettingRanges = QHash<QString, SettingRange>;

// A record of how an action reads its settings element as it is built: the attributes and
// the child elements that it looks for, and what xmltoi, xmltob and xmltof made of their
// values. While a record lives, it takes what its thread reads through
// XMLNode::getAttribute, fromXMLSL and those converters; a record made while another lives
// takes them until it ends.
class PELQUORACORE_EXPORT SettingsReads
{
public:
    SettingsReads();
    ~SettingsReads();
    SettingsReads(const SettingsReads &) = delete;
    SettingsReads &operator=(const SettingsReads &) = delete;

    // One warning, beginning with "action: ", for each attribute of the element that was
    // never looked for, each name of its child elements never looked for, each value that
    // could not be read, with the default used instead, each flag that is not 1 or 0, with
    // the flag it acts as, and each number read outside the range that `ranges` gives its
    // setting, by a converter of the range's kind, with what the action does with it; in the
    // element's order. Names are told apart by case, as XML does. Each name and value is
    // quoted in part (quotedExcerpt), so that a warning stays one short line however long
    // they are.
    QStringList warnings(const QString &action, const XMLNode &element,
                         const SettingRanges &ranges = {}) const;

    struct Reads;

private:
    std::unique_ptr<Reads> reads_;
    Reads *outer_;
};
