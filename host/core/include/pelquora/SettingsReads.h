#pragma once

#include "Export.h"
#include "XMLNode.h"

#include <QString>
#include <QStringList>
#include <memory>

// A record of how an action reads its settings element as it is built: the attributes and
// the child elements that it looks for, and the values that xmltoi, xmltob or xmltof could
// not read. While a record lives, it takes what its thread reads through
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
    // never looked for, each name of its child elements never looked for, and each value that
    // could not be read, with the default used instead; in the element's order. Names are
    // told apart by case, as XML does. Each name and value is quoted in part (quotedExcerpt),
    // so that a warning stays one short line however long they are.
    QStringList warnings(const QString &action, const XMLNode &element) const;

    struct Reads;

private:
    std::unique_ptr<Reads> reads_;
    Reads *outer_;
};
