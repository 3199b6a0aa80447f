#pragma once

#include "domain/Currency.h"

#include <QString>

// How the job frame and the edit-job dialog read and show a job's figures.
namespace JobFigures {

// A rate in the locale's currency format, with more decimals than the locale's default only when the
// rate has them ($0.12, $1,234.50, $0.085): a shown rate reads back as exactly the stored one.
QString rateText(const Currency& rate);
// Reads an amount shown by rateText or TextRules::currencyText, or written as a plain decimal; false when the
// text holds no amount.
bool readAmount(const QString& text, Currency* out);

// A typed character count or quantity: a whole number from 0 up to 2,147,483,647, with or without the
// locale's thousands separators (blanks around it allowed).
bool readCharacters(const QString& text, long* out);
// Billable lines: characters divided by characters per line, a remainder of exactly one half going to
// the even neighbour (130 / 52 = 2, 182 / 52 = 4). charLine must be above 0.
long linesFor(long characters, long charLine);

// Billed minutes as hours for the job frame: "1.10 h".
QString billedHoursText(long minutes);

} // namespace JobFigures
