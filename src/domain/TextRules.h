#pragma once

#include "domain/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// How dates, times and money are written and read. Typed and shown dates are month/day/year whatever
// the user's locale (8/7/2004 is 7 August 2004); money is shown in the locale's currency format.
namespace TextRules {

// m/d/yyyy without leading zeros.
QString dateText(const QDate& d);
// m/d/yyyy hh:mm (24-hour clock, two-digit hours and minutes).
QString dateTimeText24(const QDateTime& dt);
// m/d/yyyy h:mm:ss AM/PM.
QString dateTimeTextAmPm(const QDateTime& dt);
// h:mm:ss AM/PM.
QString timeTextAmPm(const QTime& t);

// Reads a typed month/day/year date; a two-digit year is taken as 1930 to 2029. False when the text
// is not a real date (13/45/2004, 2/30/2024, abc, empty).
bool parseDate(const QString& text, QDate* out);
// Reads a typed time of day: h:mm, h:mm:ss, either with AM or PM or on the 24-hour clock.
bool parseTime(const QString& text, QTime* out);
// A date, optionally followed by a blank and a time.
bool parseDateTime(const QString& text, QDateTime* out);

// Reads an amount as a person types it in the desktop's locale: a currency symbol, thousands
// separators and the locale's decimal sign ("$1,234.50"; "0,15" or "1.234,50 €" in Germany), or a plain
// decimal ("0.12"). A leading minus sign or brackets make it negative. False when the text is no amount.
bool parseMoney(const QString& text, Currency* out);
// A typed whole number of 0 or more, with or without the locale's thousands separators ("1,000").
bool parseWhole(const QString& text, qint64* out);
// An amount as the locale writes it, for the examples of messages ("0.12", "0,12").
QString exampleAmount();

// The locale's currency format with its default number of decimals ($1,234.50), halves rounded
// away from zero.
QString currencyText(const Currency& c);
// Money as a spreadsheet number format code, written as the office reads codes in English (United
// States): "[$$]#,##0.00;-[$$]#,##0.00", "#,##0.00 [$€];-#,##0.00 [$€]". The locale's currency symbol
// stands where the locale puts it, and is left out where the locale has none (the C locale);
// `decimals` decimals are always shown, and up to `maxDecimals` where the value has them (a rate of
// 0.085 shows three).
QString spreadsheetMoneyFormat(int decimals, int maxDecimals);
// The locale whose conventions a spreadsheet's money cells are shown in, as language and country
// ("de_DE"): the desktop's, or en_US for the C locale, which has none of its own.
QString spreadsheetLocale();
// How many decimals the locale's currency shows by default.
int currencyDecimals();

} // namespace TextRules
