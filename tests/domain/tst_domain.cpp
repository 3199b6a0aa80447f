// The rules of the trade without a database: dates, times and money as typed and shown, and the
// stored text of each unit. Links the domain library alone.
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/TextRules.h"
#include "domain/Unit.h"

#include <QLocale>
#include <QtTest>

Q_DECLARE_METATYPE(Unit)

class tst_domain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void parseDate_data();
    void parseDate();
    void parseTime_data();
    void parseTime();
    void dateTexts();
    void currencyParse_data();
    void currencyParse();
    void currencyTextFollowsLocale();
    void typedMoneyInTheLocale_data();
    void typedMoneyInTheLocale();
    void unitsReadAndWriteTheirStoredText();
    void amountsToTheCent_data();
    void amountsToTheCent();
    void lengthsShownAsTheClock();
};

void tst_domain::parseDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: refused
    QTest::newRow("month first") << QStringLiteral("8/7/2004") << QDate(2004, 8, 7);
    QTest::newRow("leading zeros") << QStringLiteral("08/07/2004") << QDate(2004, 8, 7);
    QTest::newRow("two-digit year") << QStringLiteral("8/7/04") << QDate(2004, 8, 7);
    QTest::newRow("two-digit year last century") << QStringLiteral("8/7/95") << QDate(1995, 8, 7);
    QTest::newRow("leap day") << QStringLiteral("2/29/2024") << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << QStringLiteral("2/29/2023") << QDate();
    QTest::newRow("day 30 of February") << QStringLiteral("2/30/2024") << QDate();
    QTest::newRow("month 13") << QStringLiteral("13/45/2004") << QDate();
    QTest::newRow("letters") << QStringLiteral("abc") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("time only") << QStringLiteral("25:61") << QDate();
}

void tst_domain::parseDate() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QDate d;
    QCOMPARE(TextRules::parseDate(text, &d), expected.isValid());
    if (expected.isValid())
        QCOMPARE(d, expected);
}

void tst_domain::parseTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("afternoon") << QStringLiteral("2:30:15 PM") << QTime(14, 30, 15);
    QTest::newRow("midnight hour") << QStringLiteral("12:05 AM") << QTime(0, 5);
    QTest::newRow("noon") << QStringLiteral("12:00:00 PM") << QTime(12, 0);
    QTest::newRow("24-hour") << QStringLiteral("14:05") << QTime(14, 5);
    QTest::newRow("minutes out of range") << QStringLiteral("25:61") << QTime();
    QTest::newRow("13 PM") << QStringLiteral("13:00 PM") << QTime();
    QTest::newRow("empty") << QString() << QTime();
}

void tst_domain::parseTime() {
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    QTime t;
    QCOMPARE(TextRules::parseTime(text, &t), expected.isValid());
    if (expected.isValid())
        QCOMPARE(t, expected);
}

void tst_domain::dateTexts() {
    const QDateTime dt(QDate(2004, 8, 7), QTime(14, 5, 9));
    QCOMPARE(TextRules::dateText(dt.date()), QStringLiteral("8/7/2004"));
    QCOMPARE(TextRules::dateTimeText24(dt), QStringLiteral("8/7/2004 14:05"));
    QCOMPARE(TextRules::dateTimeTextAmPm(dt), QStringLiteral("8/7/2004 2:05:09 PM"));
    QCOMPARE(TextRules::dateTimeTextAmPm(QDateTime(QDate(2004, 12, 25), QTime(0, 0, 1))),
             QStringLiteral("12/25/2004 12:00:01 AM"));
    QDateTime back;
    QVERIFY(TextRules::parseDateTime(TextRules::dateTimeTextAmPm(dt), &back));
    QCOMPARE(back, dt);
}

void tst_domain::currencyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("units");
    QTest::newRow("plain") << QStringLiteral("1.50") << true << qlonglong(15000);
    QTest::newRow("four decimals") << QStringLiteral("0.1234") << true << qlonglong(1234);
    QTest::newRow("fifth decimal rounds") << QStringLiteral("0.12345") << true << qlonglong(1235);
    QTest::newRow("whole") << QStringLiteral("12") << true << qlonglong(120000);
    QTest::newRow("negative") << QStringLiteral("-0.5") << true << qlonglong(-5000);
    QTest::newRow("letters") << QStringLiteral("1.x") << false << qlonglong(0);
    QTest::newRow("empty") << QString() << false << qlonglong(0);
}

void tst_domain::currencyParse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qlonglong, units);
    Currency c;
    QCOMPARE(Currency::parse(text, &c), ok);
    if (ok)
        QCOMPARE(c.units, units);
}

void tst_domain::currencyTextFollowsLocale() {
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(12345000)), QStringLiteral("$1,234.50"));
    QCOMPARE(Currency::fromUnits(15000).toPlainString(), QStringLiteral("1.5"));
    // Half a cent rounds away from zero on the exact amount, not on its binary neighbour.
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(12750)), QStringLiteral("$1.28"));
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(26350)), QStringLiteral("$2.64"));
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(-26350)), QStringLiteral("($2.64)"));
    QCOMPARE(Currency::fromUnits(-1234).toPlainString(), QStringLiteral("-0.1234"));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString de = TextRules::currencyText(Currency::fromUnits(12345000));
    QLocale::setDefault(saved);
    QVERIFY2(de.contains(QStringLiteral("1.234,50")) && de.contains(QChar(0x20AC)), qPrintable(de));
}

void tst_domain::typedMoneyInTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("units");

    QTest::newRow("en_US plain") << "en_US"
                                 << "0.12" << true << 1200LL;
    QTest::newRow("en_US with the symbol") << "en_US"
                                           << "$0.12" << true << 1200LL;
    QTest::newRow("en_US with thousands") << "en_US"
                                          << "$1,234.50" << true << 12345000LL;
    QTest::newRow("en_US blanks around") << "en_US"
                                         << " 7.5 " << true << 75000LL;
    QTest::newRow("en_US negative") << "en_US"
                                    << "-2" << true << -20000LL;
    QTest::newRow("en_US letters") << "en_US"
                                   << "abc" << false << 0LL;
    QTest::newRow("en_US two decimal signs") << "en_US"
                                             << "1.2.3" << false << 0LL;
    QTest::newRow("en_US thousands misplaced") << "en_US"
                                               << "1,23.5" << false << 0LL;
    QTest::newRow("en_US empty") << "en_US"
                                 << "" << false << 0LL;
    QTest::newRow("de_DE decimal comma") << "de_DE"
                                         << "0,15" << true << 1500LL;
    QTest::newRow("de_DE thousands and symbol") << "de_DE"
                                                << "1.234,50 €" << true << 12345000LL;
    QTest::newRow("de_DE plain point") << "de_DE"
                                       << "0.12" << true << 1200LL;
    QTest::newRow("de_DE letters") << "de_DE"
                                   << "zwölf" << false << 0LL;
    // A number whose first thousands group is 0, or begins with 0, or whose later groups are not all
    // three digits, is not a grouped number; the plain form with a point is read in every locale.
    QTest::newRow("de_DE 0.085") << "de_DE"
                                 << "0.085" << true << 850LL;
    QTest::newRow("de_DE 0.085 €") << "de_DE"
                                   << "0.085 €" << true << 850LL;
    QTest::newRow("de_DE 01.234") << "de_DE"
                                  << "01.234" << true << 12340LL;
    QTest::newRow("de_DE 1.234") << "de_DE"
                                 << "1.234" << true << 12340000LL;
    QTest::newRow("de_DE 1.234.567") << "de_DE"
                                     << "1.234.567" << true << 12345670000LL;
    QTest::newRow("de_DE 1.23.456") << "de_DE"
                                    << "1.23.456" << false << 0LL;
    QTest::newRow("en_US 0,085") << "en_US"
                                 << "0,085" << false << 0LL;
    QTest::newRow("en_US $0,085") << "en_US"
                                  << "$0,085" << false << 0LL;
    QTest::newRow("en_US 01,234") << "en_US"
                                  << "01,234" << false << 0LL;
    QTest::newRow("en_US 1,2345") << "en_US"
                                  << "1,2345" << false << 0LL;
    QTest::newRow("en_US 1,234") << "en_US"
                                 << "1,234" << true << 12340000LL;
    QTest::newRow("fr_FR 0,085") << "fr_FR"
                                 << "0,085" << true << 850LL;
}

void tst_domain::typedMoneyInTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, read);
    QFETCH(qint64, units);
    QLocale::setDefault(QLocale(locale));
    Currency c;
    const bool ok = TextRules::parseMoney(typed, &c);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ok, read);
    if (read)
        QCOMPARE(c.units, units);
}

// Each unit is read back from the text it is stored as; any other text names none, and None is
// never stored as a unit.
void tst_domain::unitsReadAndWriteTheirStoredText() {
    QCOMPARE(Units::all(), (QVector<Unit>{Unit::Line, Unit::Report, Unit::Hourly, Unit::Misc}));
    QStringList texts;
    for (Unit u : Units::all()) {
        texts << Units::stored(u);
        QCOMPARE(Units::fromStored(Units::stored(u)), u);
    }
    QCOMPARE(texts, (QStringList{"Line", "Report", "Hourly", "Misc"}));
    for (const char* other : {"", "line", "Lines", " Line", "Hour"})
        QCOMPARE(Units::fromStored(QString::fromLatin1(other)), Unit::None);
    QVERIFY(Units::stored(Unit::None).isEmpty());
}

void tst_domain::amountsToTheCent_data() {
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<qint64>("rate");     // ten-thousandths; -1: none
    QTest::addColumn<qint64>("quantity"); // -1: none
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("cents"); // -1: no amount
    QTest::newRow("a report at 2.9167") << Unit::Report << 29167LL << -1LL << 0 << 292LL;
    QTest::newRow("15 lines at 0.085: a half cent up") << Unit::Line << 850LL << 15LL << 0 << 128LL;
    QTest::newRow("3 lines at 0.1234") << Unit::Line << 1234LL << 3LL << 0 << 37LL;
    QTest::newRow("a Misc quantity") << Unit::Misc << 5000LL << 1200LL << 0 << 60000LL;
    QTest::newRow("7 minutes at 17.50 an hour") << Unit::Hourly << 175000LL << -1LL << 7 << 204LL;
    QTest::newRow("an hour at 60") << Unit::Hourly << 600000LL << -1LL << 60 << 6000LL;
    QTest::newRow("1 minute at 0.30 an hour: half a cent up") << Unit::Hourly << 3000LL << -1LL << 1 << 1LL;
    QTest::newRow("no rate") << Unit::Line << -1LL << 10LL << 0 << -1LL;
    QTest::newRow("no lines") << Unit::Line << 1200LL << -1LL << 0 << -1LL;
    QTest::newRow("no unit") << Unit::None << 1200LL << 10LL << 0 << -1LL;
}

void tst_domain::amountsToTheCent() {
    QFETCH(Unit, unit);
    QFETCH(qint64, rate);
    QFETCH(qint64, quantity);
    QFETCH(int, minutes);
    QFETCH(qint64, cents);
    const std::optional<Currency> amount =
        Amounts::amount(unit, rate < 0 ? std::nullopt : std::optional<Currency>(Currency::fromUnits(rate)),
                        quantity < 0 ? std::nullopt : std::optional<qint64>(quantity), minutes);
    QCOMPARE(amount.has_value(), cents >= 0);
    if (amount)
        QCOMPARE(amount->units, cents * 100);
}

void tst_domain::lengthsShownAsTheClock() {
    QCOMPARE(JobClock::shownLength(QStringLiteral("0:1")), QStringLiteral("0:00:01"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("1:44")), QStringLiteral("0:01:44"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("1:5:3")), QStringLiteral("1:05:03"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("75:30")), QStringLiteral("1:15:30"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("..")), QStringLiteral(".."));
    QCOMPARE(JobClock::shownLength(QString()), QString());
}

QTEST_GUILESS_MAIN(tst_domain)
#include "tst_domain.moc"
