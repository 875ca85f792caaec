#pragma once

#include <QString>

// What the XML services tell the SettingsReads record of their thread, when there is one.
// node identifies the element's data.

// The attribute was looked for, and value given for it.
void noteAttributeRead(const void *node, const QString &name, const char16_t *value);
// The child elements of this name were read.
void noteChildrenRead(const void *node, const QString &name);

// The kinds of value that the converters read.
enum class SettingKind
{
    WholeNumber,
    Number,
    Flag,
};

// A converter could not read value, which getAttribute gave, and used defaultText instead.
void noteUnreadValue(const char16_t *value, SettingKind kind, const QString &defaultText);
// A converter read number from value, which getAttribute gave (xmltoi and xmltof).
void noteNumberRead(const char16_t *value, SettingKind kind, double number);
// xmltob read value, which is neither 0 nor 1 ("true", "false" or another whole number), as
// the flag actsAs.
void noteLooseFlag(const char16_t *value, char actsAs);
