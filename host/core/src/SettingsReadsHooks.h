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
