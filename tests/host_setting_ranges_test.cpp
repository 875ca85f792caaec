// The ranges of the actions' settings, as the plug-in's metadata declares them and the host reads
// them: each names a setting that its action reads, by a converter of its kind, and is told of a
// value outside it.

#include "Commands.h"
#include "Plugin.h"

#include <pelquora/GlobalParameters.h>
#include <pelquora/XMLNode.h>

#include <QJsonDocument>
#include <QPluginLoader>
#include <gtest/gtest.h>
#include <memory>

#ifndef PELQUORA_PLUGIN
#error "PELQUORA_PLUGIN names the plug-in module"
#endif

namespace {

QString numberText(double value)
{
    return QString::number(value, 'g', 17);
}

// A value inside the range, and values outside it each with what the action does with it.
struct Probe
{
    QString inside;
    QVector<QPair<QString, QString>> outside;
};

Probe probeOf(const SettingRange &range)
{
    if (!range.items.isEmpty())
        return {numberText(range.items.first()),
                {{numberText(range.items.last() + 1), range.outside}}};
    Probe probe;
    probe.inside = numberText(range.least ? *range.least : *range.most);
    if (range.least)
        probe.outside.append({numberText(*range.least - 1), range.below});
    if (range.most)
        probe.outside.append({numberText(*range.most + 1), range.above});
    if (range.kind == SettingRange::Kind::Number)
        probe.outside.append({QStringLiteral("NaN"), range.notANumber});
    return probe;
}

class HostSettingRangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugin.load(QStringLiteral(PELQUORA_PLUGIN))) << plugin.error().toStdString();
    }

    // The warnings of the action of this type built from an element whose one attribute is
    // name='value'.
    QStringList warningsOf(const QString &type, const QString &name, const QString &value)
    {
        const XMLNode node =
            XMLNode::parseString(QStringLiteral("<%1 %2='%3'/>").arg(type, name, value));
        ActionItem *prototype = plugin.prototype(type);
        if (!prototype)
            return {QStringLiteral("no action %1").arg(type)};
        GlobalParameters context;
        QStringList warnings;
        std::unique_ptr<ActionItem> action(
            buildAction(plugin, *prototype, node, &context, &warnings));
        return warnings;
    }

    Plugin plugin;
};

// Every declaration is one that the host reads, for an action of the plug-in, and names a
// setting that the action reads with the converter of its kind: a value within it is taken
// silently, and one beyond each end is told, with the declared treatment.
TEST_F(HostSettingRangesTest, EachDeclaredRangeBelongsToASettingThatItsActionReads)
{
    QPluginLoader loader(QStringLiteral(PELQUORA_PLUGIN));
    const QJsonObject declared =
        loader.metaData().value("MetaData").toObject().value("settings").toObject();
    ASSERT_FALSE(declared.isEmpty());
    for (const QString &type : declared.keys()) {
        const SettingRanges ranges = plugin.settingRanges(type);
        EXPECT_EQ(ranges.size(), declared.value(type).toObject().size())
            << type.toStdString() << ": a declaration that the host does not read";
        for (auto r = ranges.begin(); r != ranges.end(); ++r) {
            SCOPED_TRACE((type + QLatin1Char(' ') + r.key()).toStdString());
            const Probe probe = probeOf(r.value());
            EXPECT_EQ(warningsOf(type, r.key(), probe.inside).join('\n').toStdString(), "");
            for (const auto &[value, treatment] : probe.outside) {
                const QStringList warnings = warningsOf(type, r.key(), value);
                ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
                const QString head = QStringLiteral("%1: %2='%3' is ").arg(type, r.key(), value);
                EXPECT_TRUE(warnings.first().startsWith(head)) << warnings.first().toStdString();
                EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("; ") + treatment))
                    << warnings.first().toStdString();
            }
        }
    }
}

// A declaration that lacks a part, has one too many, or has one of the wrong type is left out,
// so that no warning says less than it should; the others of the action are read.
TEST_F(HostSettingRangesTest, ADeclarationThatIsNotWholeIsLeftOut)
{
    const char *const wrong[] = {
        R"({"kind": "whole number", "items": [0, 1]})",
        R"({"kind": "whole number", "items": [], "outside": "it acts as 0"})",
        R"({"kind": "whole number", "items": ["0"], "outside": "it acts as 0"})",
        R"({"kind": "whole number", "items": [0], "outside": "it acts as 0", "least": 0})",
        R"({"kind": "whole", "least": 1, "below": "it acts as 1"})",
        R"({"least": 1, "below": "it acts as 1"})",
        R"({"kind": "whole number", "least": 1})",
        R"({"kind": "whole number", "below": "it acts as 1"})",
        R"({"kind": "whole number", "least": "1", "below": "it acts as 1"})",
        R"({"kind": "whole number", "least": 1, "below": ""})",
        R"({"kind": "whole number", "least": 1, "below": "it acts as 1", "nan": "none"})",
        R"({"kind": "whole number", "least": 1, "below": "it acts as 1", "above": "x"})",
        R"({"kind": "number", "least": 0, "below": "it acts as 0"})",
        R"({"kind": "whole number"})",
    };
    for (const char *declaration : wrong) {
        SCOPED_TRACE(declaration);
        const QByteArray metaData = QByteArray(R"({"MetaData": {"settings": {"A": {"good": {"kind":
            "number", "least": 0, "most": 1, "below": "b", "above": "a", "nan": "n"}, "bad": )") +
                                    declaration + "}}}}";
        const QHash<QString, SettingRanges> ranges =
            Plugin::settingRangesOf(QJsonDocument::fromJson(metaData).object());
        ASSERT_EQ(ranges.size(), 1);
        EXPECT_EQ(ranges.value("A").keys(), QStringList{"good"});
    }
}

} // namespace
