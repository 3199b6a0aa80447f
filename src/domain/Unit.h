#pragma once

#include <QString>
#include <QVector>

// What a type bills by. Stored as its text in accttype.acctunit; this is the one place that text is
// read and written.
enum class Unit {
    None, // a stored text that names no unit
    Line,
    Report,
    Hourly,
    Misc,
};

namespace Units {

// The units a type can have, in the order they are offered.
const QVector<Unit>& all();
// The stored text ("Line", "Report", "Hourly", "Misc"); empty for None.
QString stored(Unit unit);
// The unit a stored text names, None for any other text.
Unit fromStored(const QString& text);

} // namespace Units
