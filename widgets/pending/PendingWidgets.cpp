// createPropertiesWidget of the actions whose settings widget is not written yet: each
// answers null (no widget) until its widget's file defines it. Remove an action's line
// here when its widget arrives; remove this file when all five are in.

#include "correctspelling/ActionCorrectSpelling.h"
#include "phonetic/ActionPhoneticEncoding.h"

UpdateClassWidget *ActionCorrectSpelling::createPropertiesWidget(QWidget *)
{
    return nullptr;
}
UpdateClassWidget *ActionPhoneticEncoding::createPropertiesWidget(QWidget *)
{
    return nullptr;
}
