/*
 * Maps billing units to their stored text and back; fromStored() searches all() with stored(),
 * matching case exactly. A new unit needs an entry in both, or its text reads back as None.
 */
#include "domain/Unit.h"

namespace Units {

const QVector<Unit>& all() {
    static const QVector<Unit> units = {Unit::Line, Unit::Report, Unit::Hourly, Unit::Misc};
    return units;
}

QString stored(Unit unit) {
    switch (unit) {
    case Unit::Line:
        return QStringLiteral("Line");
    case Unit::Report:
        return QStringLiteral("Report");
    case Unit::Hourly:
        return QStringLiteral("Hourly");
    case Unit::Misc:
        return QStringLiteral("Misc");
    case Unit::None:
        break;
    }
    return QString();
}

Unit fromStored(const QString& text) {
    for (Unit u : all())
        if (text == stored(u))
            return u;
    return Unit::None;
}

} // namespace Units
