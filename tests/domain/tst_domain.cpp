// The rules of the trade without a database: dates, times and money as typed and shown, and the
// stored text of each unit. Links the domain library alone.
#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/TextRules.h"
#include "domain/Turnaround.h"
#include "domain/Unit.h"

#include <QLocale>
#include <QtTest>

// Feeds fixed inputs to the domain functions and compares the results with values worked out by
// hand. Most checks come in pairs: a _data method fills a table of named rows, and Qt Test runs
// the method of the same name once per row, which fetches the columns by name. The default locale
// is state shared by the whole process: it is set to US English before the first test, and the two
// tests that change it put it back before they compare. Unit is declared to the meta-type system
// here so that a table can hold it in a column.
Q_DECLARE_METATYPE(Unit)

class tst_domain : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots. Without it, expected texts such as
    // "$1,234.50" would depend on the locale of the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test finds tests among the private slots and ties a table to its test by the _data suffix
    // alone, so both names of a pair must change together.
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
    void dueTime_data();
    void dueTime();
    void turnaroundHoursFromTypeOrClient_data();
    void turnaroundHoursFromTypeOrClient();
    void receivedOfOlderJobs();
    void dueStateAndWarning_data();
    void dueStateAndWarning();
    void finishAndSummary();
};

void tst_domain::parseDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: refused
    QTest::newRow("month first") << QStringLiteral("8/7/2004") << QDate(2004, 8, 7);
    QTest::newRow("leading zeros") << QStringLiteral("08/07/2004") << QDate(2004, 8, 7);
    // Two-digit years fall in either century: 04 reads as 2004 and 95 as 1995. The rows fix these
    // two points, not the year at which the century changes.
    QTest::newRow("two-digit year") << QStringLiteral("8/7/04") << QDate(2004, 8, 7);
    QTest::newRow("two-digit year last century") << QStringLiteral("8/7/95") << QDate(1995, 8, 7);
    QTest::newRow("leap day") << QStringLiteral("2/29/2024") << QDate(2024, 2, 29);
    // A default QDate is invalid, which is how a row says that the text must be refused and not
    // moved to a nearby date such as 1 March.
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
    // One comparison covers both outcomes: the return value must be true just when the row holds a
    // valid date. What a refused text leaves in d is not checked.
    QCOMPARE(TextRules::parseDate(text, &d), expected.isValid());
    if (expected.isValid())
        QCOMPARE(d, expected);
}

void tst_domain::parseTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("afternoon") << QStringLiteral("2:30:15 PM") << QTime(14, 30, 15);
    // In 12-hour time the hour 12 stands for 0 before noon: 12:05 AM is 00:05, while 12:00 PM
    // stays 12:00.
    QTest::newRow("midnight hour") << QStringLiteral("12:05 AM") << QTime(0, 5);
    QTest::newRow("noon") << QStringLiteral("12:00:00 PM") << QTime(12, 0);
    // Without AM or PM the hour is read on the 24-hour clock, and the seconds may be left out.
    QTest::newRow("24-hour") << QStringLiteral("14:05") << QTime(14, 5);
    QTest::newRow("minutes out of range") << QStringLiteral("25:61") << QTime();
    // An hour above 12 together with PM is refused, not taken as 24-hour time with a spare suffix.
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
    // The single-digit month, day, minute and second show where zeros are added: minutes and
    // seconds are padded, while the month, the day and the 12-hour hour are not.
    const QDateTime dt(QDate(2004, 8, 7), QTime(14, 5, 9));
    QCOMPARE(TextRules::dateText(dt.date()), QStringLiteral("8/7/2004"));
    QCOMPARE(TextRules::dateTimeText24(dt), QStringLiteral("8/7/2004 14:05"));
    QCOMPARE(TextRules::dateTimeTextAmPm(dt), QStringLiteral("8/7/2004 2:05:09 PM"));
    // The first hour of the day is written as 12 AM, not 0.
    QCOMPARE(TextRules::dateTimeTextAmPm(QDateTime(QDate(2004, 12, 25), QTime(0, 0, 1))),
             QStringLiteral("12/25/2004 12:00:01 AM"));
    QDateTime back;
    // The AM/PM text keeps the seconds, so reading it back gives the same moment. The 24-hour text
    // above drops them and would come back as 14:05:00.
    QVERIFY(TextRules::parseDateTime(TextRules::dateTimeTextAmPm(dt), &back));
    QCOMPARE(back, dt);
}

void tst_domain::currencyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Units are ten-thousandths of the currency unit, so 1.50 is 15000.
    QTest::addColumn<qlonglong>("units");
    QTest::newRow("plain") << QStringLiteral("1.50") << true << qlonglong(15000);
    QTest::newRow("four decimals") << QStringLiteral("0.1234") << true << qlonglong(1234);
    // 0.12345 is 1234.5 units; the half goes up to 1235. More than four decimals are therefore
    // rounded, not refused.
    QTest::newRow("fifth decimal rounds") << QStringLiteral("0.12345") << true << qlonglong(1235);
    QTest::newRow("whole") << QStringLiteral("12") << true << qlonglong(120000);
    QTest::newRow("negative") << QStringLiteral("-0.5") << true << qlonglong(-5000);
    QTest::newRow("letters") << QStringLiteral("1.x") << false << qlonglong(0);
    // Empty text is a refusal, not an amount of zero.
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
    // The plain form uses a point, has no symbol and drops trailing zeros: 15000 units give 1.5,
    // not 1.50.
    QCOMPARE(Currency::fromUnits(15000).toPlainString(), QStringLiteral("1.5"));
    // Half a cent rounds away from zero on the exact amount, not on its binary neighbour.
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(12750)), QStringLiteral("$1.28"));
    // The double nearest to 2.635 lies slightly below it, so rounding through a double would give
    // $2.63.
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(26350)), QStringLiteral("$2.64"));
    // In US English a negative amount stands in parentheses, and its half cent also moves away
    // from zero: -2.635 becomes 2.64 inside them.
    QCOMPARE(TextRules::currencyText(Currency::fromUnits(-26350)), QStringLiteral("($2.64)"));
    QCOMPARE(Currency::fromUnits(-1234).toPlainString(), QStringLiteral("-0.1234"));
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString de = TextRules::currencyText(Currency::fromUnits(12345000));
    // Restored before the check, because a failing QVERIFY2 returns from the method at once and
    // would leave German set for the tests that follow.
    QLocale::setDefault(saved);
    // Looks only for the grouped number and the euro sign, so the test does not depend on the kind
    // of space that Qt's locale data puts between them.
    QVERIFY2(de.contains(QStringLiteral("1.234,50")) && de.contains(QChar(0x20AC)), qPrintable(de));
}

void tst_domain::typedMoneyInTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("read");
    // Values streamed into a row must have the exact type of the column, hence the LL suffixes
    // below: a bare 1200 would be an int and Qt Test would reject it.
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
    // A group of two digits after the comma makes the number malformed. It is refused, not read as
    // 123.5 with the comma ignored.
    QTest::newRow("en_US thousands misplaced") << "en_US"
                                               << "1,23.5" << false << 0LL;
    QTest::newRow("en_US empty") << "en_US"
                                 << "" << false << 0LL;
    QTest::newRow("de_DE decimal comma") << "de_DE"
                                         << "0,15" << true << 1500LL;
    QTest::newRow("de_DE thousands and symbol") << "de_DE"
                                                << "1.234,50 €" << true << 12345000LL;
    // A point is the thousands sign in German, but two digits after it cannot be a group, so the
    // text falls back to the plain form and gives 0.12.
    QTest::newRow("de_DE plain point") << "de_DE"
                                       << "0.12" << true << 1200LL;
    QTest::newRow("de_DE letters") << "de_DE"
                                   << "zwölf" << false << 0LL;
    // A number whose first thousands group is 0, or begins with 0, or whose later groups are not all
    // three digits, is not a grouped number; the plain form with a point is read in every locale.
    QTest::newRow("de_DE 0.085") << "de_DE"
                                 << "0.085" << true << 850LL;
    // The symbol does not change how the digits are read: the first group is 0, so this is again
    // 0.085 and not 85.
    QTest::newRow("de_DE 0.085 €") << "de_DE"
                                   << "0.085 €" << true << 850LL;
    // The leading 0 rules out grouping, so the point is a decimal sign: 1.234, or 12340 units. The
    // next row, without the 0, is a thousand times larger.
    QTest::newRow("de_DE 01.234") << "de_DE"
                                  << "01.234" << true << 12340LL;
    // Where both readings are possible, the locale's grouping wins over the plain form: 1234
    // euros, not 1.234.
    QTest::newRow("de_DE 1.234") << "de_DE"
                                 << "1.234" << true << 12340000LL;
    QTest::newRow("de_DE 1.234.567") << "de_DE"
                                     << "1.234.567" << true << 12345670000LL;
    // Fails both readings: the middle group has two digits, and a plain number cannot hold two
    // points.
    QTest::newRow("de_DE 1.23.456") << "de_DE"
                                    << "1.23.456" << false << 0LL;
    // In US English the comma can only group. With a first group of 0 no reading is left, so the
    // text is refused and not taken as 85 or 0.085.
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
    // The same text as in the refused US rows is valid here, since the comma is the French decimal
    // sign.
    QTest::newRow("fr_FR 0,085") << "fr_FR"
                                 << "0,085" << true << 850LL;
}

void tst_domain::typedMoneyInTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, read);
    QFETCH(qint64, units);
    // parseMoney takes no locale argument and reads the default one, so the row's locale has to be
    // installed around the call.
    QLocale::setDefault(QLocale(locale));
    Currency c;
    const bool ok = TextRules::parseMoney(typed, &c);
    // Put back before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the row's locale to later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ok, read);
    if (read)
        QCOMPARE(c.units, units);
}

// Each unit is read back from the text it is stored as; any other text names none, and None is
// never stored as a unit.
void tst_domain::unitsReadAndWriteTheirStoredText() {
    // Fixes the order as well as the members; None is not in the list.
    QCOMPARE(Units::all(), (QVector<Unit>{Unit::Line, Unit::Report, Unit::Hourly, Unit::Misc}));
    QStringList texts;
    for (Unit u : Units::all()) {
        texts << Units::stored(u);
        // Storing and reading must be inverses for each unit in the list, or a saved unit would
        // come back as another one.
        QCOMPARE(Units::fromStored(Units::stored(u)), u);
    }
    // Spells the texts out because the round trip above would still pass if writing and reading
    // were changed together, while texts already stored would no longer be read.
    QCOMPARE(texts, (QStringList{"Line", "Report", "Hourly", "Misc"}));
    // Matching is exact: a different case, a plural, a leading blank or a shortened word gives
    // None.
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
    // A report needs no quantity: the rate alone is the amount, and 2.9167 rounds to 2.92.
    QTest::newRow("a report at 2.9167") << Unit::Report << 29167LL << -1LL << 0 << 292LL;
    // 15 times 850 units is 12750, or 1.275, and the half cent goes up to 1.28.
    QTest::newRow("15 lines at 0.085: a half cent up") << Unit::Line << 850LL << 15LL << 0 << 128LL;
    // The product is rounded, not the rate: 3 times 0.1234 is 0.3702, so 37 cents. Rounding the
    // rate to 0.12 first would give 36.
    QTest::newRow("3 lines at 0.1234") << Unit::Line << 1234LL << 3LL << 0 << 37LL;
    QTest::newRow("a Misc quantity") << Unit::Misc << 5000LL << 1200LL << 0 << 60000LL;
    // Hourly work is charged by the minute: 17.50 times 7 / 60 is 2.0417, so 204 cents. The
    // quantity is not needed.
    QTest::newRow("7 minutes at 17.50 an hour") << Unit::Hourly << 175000LL << -1LL << 7 << 204LL;
    QTest::newRow("an hour at 60") << Unit::Hourly << 600000LL << -1LL << 60 << 6000LL;
    QTest::newRow("1 minute at 0.30 an hour: half a cent up") << Unit::Hourly << 3000LL << -1LL << 1 << 1LL;
    QTest::newRow("no rate") << Unit::Line << -1LL << 10LL << 0 << -1LL;
    // Unlike a report, a Line without a quantity has no amount at all, which differs from an
    // amount of zero.
    QTest::newRow("no lines") << Unit::Line << 1200LL << -1LL << 0 << -1LL;
    QTest::newRow("no unit") << Unit::None << 1200LL << 10LL << 0 << -1LL;
}

void tst_domain::amountsToTheCent() {
    QFETCH(Unit, unit);
    QFETCH(qint64, rate);
    QFETCH(qint64, quantity);
    QFETCH(int, minutes);
    QFETCH(qint64, cents);
    // The table writes a missing value as -1, and it becomes an empty optional here. A 0 would be
    // passed on as a real rate or quantity.
    const std::optional<Currency> amount =
        Amounts::amount(unit, rate < 0 ? std::nullopt : std::optional<Currency>(Currency::fromUnits(rate)),
                        quantity < 0 ? std::nullopt : std::optional<qint64>(quantity), minutes);
    QCOMPARE(amount.has_value(), cents >= 0);
    // A cent is 100 units, so this also proves that the result was rounded to whole cents.
    if (amount)
        QCOMPARE(amount->units, cents * 100);
}

void tst_domain::lengthsShownAsTheClock() {
    // The last part is seconds and the one before it minutes, so "0:1" is one second, not one
    // minute.
    QCOMPARE(JobClock::shownLength(QStringLiteral("0:1")), QStringLiteral("0:00:01"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("1:44")), QStringLiteral("0:01:44"));
    QCOMPARE(JobClock::shownLength(QStringLiteral("1:5:3")), QStringLiteral("1:05:03"));
    // Minutes above 59 carry into the hours: 75:30 is 1 hour, 15 minutes and 30 seconds.
    QCOMPARE(JobClock::shownLength(QStringLiteral("75:30")), QStringLiteral("1:15:30"));
    // Text that is not a length comes back unchanged, and so does empty text.
    QCOMPARE(JobClock::shownLength(QStringLiteral("..")), QStringLiteral(".."));
    QCOMPARE(JobClock::shownLength(QString()), QString());
}

namespace {
QDateTime at(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
} // namespace

// 4 January 2027 is a Monday.
void tst_domain::dueTime_data() {
    QTest::addColumn<QDateTime>("received");
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("weekends");
    QTest::addColumn<QDateTime>("due");
    QTest::newRow("Monday 09:00 + 24 h") << at(2027, 1, 4, 9) << 24 << true << at(2027, 1, 5, 9);
    QTest::newRow("Monday 09:00 + 24 h, weekdays only")
        << at(2027, 1, 4, 9) << 24 << false << at(2027, 1, 5, 9);
    QTest::newRow("Friday 15:00 + 24 h, weekends counted")
        << at(2027, 1, 8, 15) << 24 << true << at(2027, 1, 9, 15);
    // With weekends left out, 9 of the 24 hours pass by Friday midnight and the other 15 run from
    // Monday 00:00, which gives Monday 15:00.
    QTest::newRow("Friday 15:00 + 24 h, weekdays only")
        << at(2027, 1, 8, 15) << 24 << false << at(2027, 1, 11, 15);
    QTest::newRow("Friday 15:00 + 8 h stays on Friday")
        << at(2027, 1, 8, 15) << 8 << false << at(2027, 1, 8, 23);
    // The hours run out exactly at the end of Friday. That moment already belongs to Saturday, so
    // it moves on to Monday 00:00.
    QTest::newRow("Friday 15:00 + 9 h is Saturday 00:00: Monday")
        << at(2027, 1, 8, 15) << 9 << false << at(2027, 1, 11, 0);
    // 14 hours on Thursday and 24 on Friday leave 34: all of Monday and 10 hours of Tuesday.
    QTest::newRow("Thursday 10:00 + 72 h crosses one weekend")
        << at(2027, 1, 7, 10) << 72 << false << at(2027, 1, 12, 10);
    // 168 hours are seven weekdays here, not one calendar week, so the result is the Wednesday of
    // the next week.
    QTest::newRow("Monday 09:00 + 168 h crosses one weekend")
        << at(2027, 1, 4, 9) << 168 << false << at(2027, 1, 13, 9);
    // The clock starts at Monday 00:00, not at Monday 11:00, so 24 hours end at Tuesday 00:00.
    QTest::newRow("received Saturday starts Monday")
        << at(2027, 1, 9, 11) << 24 << false << at(2027, 1, 12, 0);
    QTest::newRow("received Sunday, weekends counted")
        << at(2027, 1, 10, 11) << 4 << true << at(2027, 1, 10, 15);
    QTest::newRow("STAT 2 h") << at(2027, 1, 4, 10) << 2 << false << at(2027, 1, 4, 12);
    QTest::newRow("no hours: due at once") << at(2027, 1, 4, 10) << 0 << true << at(2027, 1, 4, 10);
    // An invalid received time gives an invalid due time.
    QTest::newRow("no received time") << QDateTime() << 24 << true << QDateTime();
}

void tst_domain::dueTime() {
    QFETCH(QDateTime, received);
    QFETCH(int, hours);
    QFETCH(bool, weekends);
    QFETCH(QDateTime, due);
    QCOMPARE(Turnaround::dueTime(received, hours, weekends), due);
}

void tst_domain::turnaroundHoursFromTypeOrClient_data() {
    QTest::addColumn<int>("type"); // -1: blank
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("hours");
    QTest::newRow("type's own over the client's") << 4 << 48 << 4;
    QTest::newRow("type blank: the client's") << -1 << 48 << 48;
    // Zero hours is a real value, so the choice must test for a blank type and not for a zero one.
    QTest::newRow("type 0 is a turnaround of its own") << 0 << 48 << 0;
    QTest::newRow("both blank: none") << -1 << -1 << -1;
}

void tst_domain::turnaroundHoursFromTypeOrClient() {
    QFETCH(int, type);
    QFETCH(int, client);
    QFETCH(int, hours);
    // Turns the table's -1 into an empty optional; 0 stays a value, which the row with type 0
    // relies on.
    auto opt = [](int v) { return v < 0 ? std::nullopt : std::optional<int>(v); };
    QCOMPARE(Turnaround::hoursFor(opt(type), opt(client)), opt(hours));
}

// A job from before received times came in on its date at its start time, or at midnight.
void tst_domain::receivedOfOlderJobs() {
    const QDate date(2027, 1, 4);
    // Only the clock time of the start is used: it lies on the 5th, yet the result is 14:30 on the
    // job's own date, the 4th.
    QCOMPARE(Turnaround::receivedOf(QDateTime(), date, at(2027, 1, 5, 14, 30)), at(2027, 1, 4, 14, 30));
    QCOMPARE(Turnaround::receivedOf(QDateTime(), date, QDateTime()), at(2027, 1, 4, 0));
    // A valid received time wins over both the date and the start.
    QCOMPARE(Turnaround::receivedOf(at(2027, 1, 3, 8), date, at(2027, 1, 4, 9)), at(2027, 1, 3, 8));
}

void tst_domain::dueStateAndWarning_data() {
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("warn"); // 30 minutes before
    const QDateTime due = at(2027, 1, 5, 9);
    QTest::newRow("a day ahead") << due << false << at(2027, 1, 4, 9) << "" << false;
    QTest::newRow("61 minutes ahead") << due << false << at(2027, 1, 5, 7, 59) << "" << false;
    // The "Due soon" span includes its far end: exactly 60 minutes ahead counts, 61 does not.
    QTest::newRow("an hour ahead: due soon") << due << false << at(2027, 1, 5, 8) << "Due soon" << false;
    QTest::newRow("31 minutes ahead") << due << false << at(2027, 1, 5, 8, 29) << "Due soon" << false;
    QTest::newRow("30 minutes ahead: warned") << due << false << at(2027, 1, 5, 8, 30) << "Due soon" << true;
    // At the due moment itself the job is not yet overdue, but the time for a warning has passed.
    QTest::newRow("at the due time") << due << false << due << "Due soon" << false;
    QTest::newRow("a minute late") << due << false << at(2027, 1, 5, 9, 1) << "Overdue" << false;
    QTest::newRow("finished late is no longer overdue") << due << true << at(2027, 1, 5, 9, 1) << "" << false;
    QTest::newRow("no due time") << QDateTime() << false << at(2027, 1, 5, 9, 1) << "" << false;
}

void tst_domain::dueStateAndWarning() {
    QFETCH(QDateTime, due);
    QFETCH(bool, finished);
    QFETCH(QDateTime, now);
    QFETCH(QString, state);
    QFETCH(bool, warn);
    QCOMPARE(Turnaround::stateText(Turnaround::state(due, finished, now)), state);
    // warnNow is not told whether the job is finished, so that condition is joined to its result
    // here.
    QCOMPARE(Turnaround::warnNow(due, now, 30) && !finished, warn);
}

// Three jobs received Monday 09:00, due Tuesday 09:00: one submitted after 20 h, one saved after 30 h
// and never stamped, one neither; at Wednesday noon the third is late too.
void tst_domain::finishAndSummary() {
    const Turnaround::Finish stamped = Turnaround::finishOf(QStringLiteral("1/5/2027 5:00 AM"), QDateTime());
    QCOMPARE(stamped.at, at(2027, 1, 5, 5));
    QCOMPARE(stamped.by, Turnaround::FinishedBy::Submitted);
    // A lone "." counts as no stamp, so the save time is taken as the finish.
    const Turnaround::Finish saved = Turnaround::finishOf(QStringLiteral("."), at(2027, 1, 5, 15));
    QCOMPARE(saved.by, Turnaround::FinishedBy::Saved);
    QCOMPARE(Turnaround::finishOf(QStringLiteral("."), QDateTime()).by, Turnaround::FinishedBy::None);
    // A stamp that is no date and time falls back on the save.
    QCOMPARE(Turnaround::finishOf(QStringLiteral("sent"), at(2027, 1, 5, 15)).by,
             Turnaround::FinishedBy::Saved);

    const QDateTime received = at(2027, 1, 4, 9), due = at(2027, 1, 5, 9), now = at(2027, 1, 6, 12);
    Turnaround::Summary s;
    // Finished 20 hours after receipt and before the due time: the one job that counts as on time.
    s.add({received, due, stamped}, now);
    s.add({received, due, saved}, now);
    // An empty Finish means the job is still open. It counts as a job but adds nothing to the
    // finished count or the times.
    s.add({received, due, {}}, now);
    QCOMPARE(s.jobs, 3);
    QCOMPARE(s.finished, 2);
    // The mean of 20 and 30 hours, over the two finished jobs only.
    QCOMPARE(*s.averageSeconds(), qint64(25 * 3600));
    QCOMPARE(s.longestSeconds, qint64(30 * 3600));
    // The open job is judged as well, because its due time has passed by now.
    QCOMPARE(s.judged, 3);
    QCOMPARE(s.onTime, 1);
    QVERIFY(qAbs(*s.onTimeShare() - 1.0 / 3) < 1e-9);
    QVERIFY(!Turnaround::isLate({received, due, stamped}, now));
    QVERIFY(Turnaround::isLate({received, due, {}}, now));
    // A job without a due time is not late, however old it is.
    QVERIFY(!Turnaround::isLate({received, QDateTime(), {}}, now));
    // 90 seconds past 30 hours is 1.5 minutes, shown rounded up as 2.
    QCOMPARE(Turnaround::hoursText(30 * 3600 + 90), QStringLiteral("30:02"));
    // With no finished job there is no average, so callers must test the optional before they read
    // it.
    QVERIFY(!Turnaround::Summary().averageSeconds());
}

// Supplies main() with a core application and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_domain)
#include "tst_domain.moc"
