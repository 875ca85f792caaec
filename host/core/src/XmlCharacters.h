#pragma once

#include <QStringView>

// Where text first holds a character that XML cannot hold, escaped or not (as xmlCanHold
// tells); its size when there is none.
qsizetype firstCharacterXmlCannotHold(QStringView text);
