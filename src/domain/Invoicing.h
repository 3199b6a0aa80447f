#pragma once

#include "domain/Currency.h"
#include "domain/Unit.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The rules of billing: invoice numbers, money to the cent, taxes, what an invoice's payments make of
// it and how long past due its balance is. No database: the storage keeps invoices, these say what
// their figures mean.
namespace Invoicing {

// The number format when the user has set none: the year, then the invoice's place in it, three digits.
QString defaultNumberFormat();
// The number for the n-th invoice of the year: "{year}" is the year, "{n}" the count, "{n:3}" the count
// padded with zeros to three digits. Any other text is kept as written.
QString formatNumber(const QString& format, int year, int n);
// A format that yields distinct numbers within a year: it holds "{n}" or "{n:W}".
bool validNumberFormat(const QString& format);

// A tax of `percent` (e.g. 9.975) on the subtotal, rounded to the cent (halves away from zero, as
// Amounts::toCents rounds).
Currency taxOn(Currency subtotal, Currency percent);

// What a quantity billed in `unit` reads as on an invoice: lines, reports and a Misc quantity as whole
// numbers, hours (from minutes) to two decimals.
QString quantityText(Unit unit, qint64 quantity);
// The unit's word after the quantity: "lines", "reports", "hours", "" for Misc.
QString unitWord(Unit unit, qint64 quantity);

enum class State { Open, PartlyPaid, Paid, Cancelled };
// "Open", "Partly paid", "Paid", "Cancelled".
QString stateName(State state);
const QList<State>& allStates();
State stateFor(Currency total, Currency paid, bool cancelled);
// What is still owed: nothing on a cancelled or paid invoice.
Currency openAmount(Currency total, Currency paid, bool cancelled);

// The aging buckets of an open balance by the days it is past due: "Current" (not yet due),
// "1–30", "31–60", "61–90", "Over 90".
const QStringList& agingBuckets();
int agingBucket(const QDate& due, const QDate& today);

// The due date from the invoice date and the terms in days.
QDate dueDate(const QDate& invoiced, int termsDays);

} // namespace Invoicing
