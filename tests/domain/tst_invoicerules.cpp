// The rules of billing, linked with the domain library alone: numbers, cents, taxes, states, aging.
#include "domain/Amounts.h"
#include "domain/Invoicing.h"

#include <QtTest>

// Checks how invoices are numbered, taxed, worded, settled and sorted by age, comparing each
// result with a value worked out by hand. Four of the checks run over a table filled by the
// matching _data method, once per row; the quantity check lists its cases inline. Amounts are held
// in ten-thousandths, so a whole cent is a multiple of 100. The rows keep no state between them,
// and dates are fixed so that the result does not depend on the day of the run.
class tst_invoicerules : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void taxesRoundToTheCent_data();
    void taxesRoundToTheCent();
    void quantities();
    void statesFromPayments_data();
    void statesFromPayments();
    void agingBuckets_data();
    void agingBuckets();
};

void tst_invoicerules::numbers_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("default, first") << Invoicing::defaultNumberFormat() << 2026 << 1 << "2026-001" << true;
    // The width in {n:3} is a minimum: 1 is padded to 001, while 1234 is written in full and not
    // cut.
    QTest::newRow("default, past the width") << "{year}-{n:3}" << 2026 << 1234 << "2026-1234" << true;
    QTest::newRow("unpadded with text") << "INV{n}/{year}" << 2027 << 7 << "INV7/2027" << true;
    // Formatting still works without {n}, but the format is not valid, because each invoice of a
    // year would get the same number.
    QTest::newRow("no count") << "{year}" << 2027 << 7 << "2027" << false;
}

void tst_invoicerules::numbers() {
    QFETCH(QString, format);
    QFETCH(int, year);
    QFETCH(int, n);
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(Invoicing::formatNumber(format, year, n), number);
    QCOMPARE(Invoicing::validNumberFormat(format), valid);
}

void tst_invoicerules::taxesRoundToTheCent_data() {
    QTest::addColumn<QString>("subtotal");
    // Percentages are read as Currency too, which gives them four decimals: 9.975 is held as
    // 99750.
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("tax");
    QTest::newRow("GST 5%") << "123.45"
                            << "5"
                            << "6.17"; // 6.1725
    QTest::newRow("QST 9.975%") << "123.45"
                                << "9.975"
                                << "12.31"; // 12.3141...
    QTest::newRow("half a cent rounds up") << "0.10"
                                           << "5"
                                           << "0.01"; // 0.005
    // The two factors are 999999999900 and 99750 units. Their product, about 1.0e17, is beyond the
    // range in which a double holds every whole number, but fits in 64 bits.
    QTest::newRow("large") << "99999999.99"
                           << "9.975"
                           << "9975000.00"; // 9974999.999...
}

void tst_invoicerules::taxesRoundToTheCent() {
    QFETCH(QString, subtotal);
    QFETCH(QString, percent);
    QFETCH(QString, tax);
    Currency s, p, t;
    // Stops the row if a text in the table cannot be read, so that a typing error is not compared
    // as an amount.
    QVERIFY(Currency::parse(subtotal, &s) && Currency::parse(percent, &p) && Currency::parse(tax, &t));
    const Currency got = Invoicing::taxOn(s, p);
    // The tax itself must be in whole cents, not just look so when shown.
    QCOMPARE(got.units % 100, 0);
    QCOMPARE(got, Amounts::toCents(t));
}

void tst_invoicerules::quantities() {
    // Hourly quantities are given in minutes and shown in decimal hours: 90 is 1.50, and 50 is
    // 0.8333, shown as 0.83.
    QCOMPARE(Invoicing::quantityText(Unit::Hourly, 90), QStringLiteral("1.50"));
    QCOMPARE(Invoicing::quantityText(Unit::Hourly, 50), QStringLiteral("0.83"));
    QCOMPARE(Invoicing::quantityText(Unit::Line, 1234), QStringLiteral("1234"));
    // A count of 1 takes the singular, 2 the plural.
    QCOMPARE(Invoicing::unitWord(Unit::Report, 1), QStringLiteral("report"));
    QCOMPARE(Invoicing::unitWord(Unit::Line, 2), QStringLiteral("lines"));
    // -1.2345 is less than half a cent from -1.23 and goes there; below, 1.2350 is exactly half a
    // cent and goes up to 1.24.
    QCOMPARE(Amounts::toCents(Currency::fromUnits(-12345)), Currency::fromUnits(-12300));
    QCOMPARE(Amounts::toCents(Currency::fromUnits(12350)), Currency::fromUnits(12400));
}

void tst_invoicerules::statesFromPayments_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<bool>("cancelled");
    // The state travels as an int, so the enum needs no meta-type declaration.
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("open");
    using S = Invoicing::State;
    // 1000000 units are 100.00.
    QTest::newRow("nothing paid") << qint64(1000000) << qint64(0) << false << int(S::Open) << qint64(1000000);
    QTest::newRow("part paid") << qint64(1000000) << qint64(250000) << false << int(S::PartlyPaid)
                               << qint64(750000);
    QTest::newRow("paid exactly") << qint64(1000000) << qint64(1000000) << false << int(S::Paid) << qint64(0);
    // With 120.00 paid on 100.00 the open amount stops at zero and does not become -20.00.
    QTest::newRow("overpaid") << qint64(1000000) << qint64(1200000) << false << int(S::Paid) << qint64(0);
    // Cancelling takes precedence over the payments: nothing is paid, yet nothing is open.
    QTest::newRow("cancelled owes nothing")
        << qint64(1000000) << qint64(0) << true << int(S::Cancelled) << qint64(0);
}

void tst_invoicerules::statesFromPayments() {
    QFETCH(qint64, total);
    QFETCH(qint64, paid);
    QFETCH(bool, cancelled);
    QFETCH(int, state);
    QFETCH(qint64, open);
    const auto s = Invoicing::stateFor(Currency::fromUnits(total), Currency::fromUnits(paid), cancelled);
    QCOMPARE(int(s), state);
    QCOMPARE(Invoicing::openAmount(Currency::fromUnits(total), Currency::fromUnits(paid), cancelled).units,
             open);
}

void tst_invoicerules::agingBuckets_data() {
    // Days past the due date; a negative number means that it is still to come.
    QTest::addColumn<int>("late");
    QTest::addColumn<QString>("bucket");
    QTest::newRow("due in a week") << -7 << "Current";
    QTest::newRow("due today") << 0 << "Current";
    QTest::newRow("a day late") << 1 << "1\u201330";
    // The upper bound belongs to its bucket: 30 days is still in the first, 31 opens the next.
    QTest::newRow("30 days") << 30 << "1\u201330";
    QTest::newRow("31 days") << 31 << "31\u201360";
    QTest::newRow("60 days") << 60 << "31\u201360";
    QTest::newRow("90 days") << 90 << "61\u201390";
    QTest::newRow("91 days") << 91 << "Over 90";
}

void tst_invoicerules::agingBuckets() {
    QFETCH(int, late);
    QFETCH(QString, bucket);
    const QDate today(2026, 6, 15);
    // agingBucket gives a position in the agingBuckets list, so the order of that list and the
    // bounds must change together. value() returns an empty text for a position outside the list,
    // which fails the comparison.
    QCOMPARE(Invoicing::agingBuckets().value(Invoicing::agingBucket(today.addDays(-late), today)), bucket);
    // Terms are counted in days, not months: 30 days after 31 March is 30 April. This check does
    // not use the row.
    QCOMPARE(Invoicing::dueDate(QDate(2026, 3, 31), 30), QDate(2026, 4, 30));
}

QTEST_GUILESS_MAIN(tst_invoicerules)
#include "tst_invoicerules.moc"
