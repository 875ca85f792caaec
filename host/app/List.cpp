/*
 * Builds the plug-in's list of actions as one text and hands it to writeStandardOutput as UTF-8,
 * whose result becomes the command's. The plug-in must have loaded, since its interface is used
 * unchecked.
 */
#include "Commands.h"
#include "Plugin.h"

#include <QTextStream>

int listActions(const Plugin &plugin)
{
    QString text;
    QTextStream out(&text);
    out << "Interface version " << QString::number(plugin.interface()->getInterfaceVersion())
        << "\n";
    for (const auto &action : plugin.prototypes()) {
        out << "\n" << action->getTypeName() << "\n";
        out << "  description: " << action->getDescription() << "\n";
        out << "  categories: " << action->getCategories().join(QStringLiteral(", ")) << "\n";
        out << "  keywords: " << action->getKeywords().join(QStringLiteral(", ")) << "\n";
        const QStringList alternatives = action->getAlternativeNames();
        // The line is left out, not printed blank, for an action with no other names.
        if (!alternatives.isEmpty())
            out << "  also known as: " << alternatives.join(QStringLiteral(", ")) << "\n";
    }
    out.flush();
    return writeStandardOutput(text.toUtf8());
}
