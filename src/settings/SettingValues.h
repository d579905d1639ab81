#pragma once

#include <QString>
#include <QtGlobal>

namespace dw {

// Conversions between stored texts and typed values. Each throws Failure ("Type mismatch",
// 13, for a text that is no number or truth value; "Overflow", 6, outside the range), so a
// trapped caller reports it at its step.
qint16 toInteger16(const QString& text);
qint32 toInteger32(const QString& text);
bool toTruth(const QString& text);

// "True" or "False", the way truth values are stored.
QString truthWord(bool value);

}  // namespace dw
