/*
 * Writes and reads doubles in the C locale, with nan and the infinities spelled out by hand so
 * that parseDouble reads back what formatDouble writes.
 */
#include "NumberText.h"

#include <QLocale>
#include <cmath>

namespace NumberText {

QString formatDouble(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return QString::number(value, 'g', precision > 0 ? precision : QLocale::FloatingPointShortest);
}

double parseDouble(QStringView text, bool *ok)
{
    QStringView t = text.trimmed();
    if (t == u"nan" || t == u"NaN") {
        *ok = true;
        return std::nan("");
    }
    if (t == u"inf" || t == u"+inf") {
        *ok = true;
        return HUGE_VAL;
    }
    if (t == u"-inf") {
        *ok = true;
        return -HUGE_VAL;
    }
    // Built once. Without the option, "1,234" would be read as 1234; with it, ok becomes false.
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    return c.toDouble(t, ok);
}

} // namespace NumberText
