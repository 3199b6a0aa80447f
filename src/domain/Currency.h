#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A money amount held exactly, as a whole number of ten-thousandths (four decimal places).
struct Currency {
    qint64 units = 0; // 1/10000 of the currency unit

    static constexpr qint64 Scale = 10000;

    static Currency fromUnits(qint64 u) { return Currency{u}; }
    // Rounds half away from zero to four decimals; the stored rates never carry more.
    static Currency fromDouble(double v);
    // Parses a plain decimal ("1.5", "-2", "0.1234"); false when the text is not such a number.
    static bool parse(const QString& text, Currency* out);

    double toDouble() const { return double(units) / Scale; }
    // Plain decimal without trailing zeros, as a number is written in text: 1.5, 12, 0.1234
    QString toPlainString() const;

    Currency operator+(Currency o) const { return Currency{units + o.units}; }
    Currency& operator+=(Currency o) {
        units += o.units;
        return *this;
    }
    Currency operator*(qint64 n) const { return Currency{units * n}; }
    bool operator==(Currency o) const { return units == o.units; }
    bool operator!=(Currency o) const { return units != o.units; }
};

Q_DECLARE_METATYPE(Currency)
