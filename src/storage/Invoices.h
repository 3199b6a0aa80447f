#pragma once

#include "domain/Currency.h"
#include "domain/Invoicing.h"
#include "domain/Unit.h"
#include "storage/Database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

// Invoices in the job database: the business details they are written from, the jobs not yet
// billed, making an invoice (its number, lines and taxes, the jobs it holds), payments, cancelling,
// and whether a job is on an invoice. On the agency's server the tables are the owner's alone.
namespace Invoices {

// Whether this program may see and make invoices: always on the local files; on the agency's server
// only as its owner. Otherwise `refusal` says why.
bool mayInvoice(QString* refusal, DbError* err);

struct Tax {
    QString name;
    Currency percent;
    bool on = false;
};

struct Business {
    QString name, address, phone, email, taxNumber, payment;
    QByteArray logo; // an image file's bytes, or empty
    QString numberFormat = Invoicing::defaultNumberFormat();
    int firstNumber = 1;
    int termsDays = 30;
    Tax taxes[2];
};
bool readBusiness(Business* out, DbError* err);
bool saveBusiness(const Business& b, DbError* err);

// A client's billing details (jobacct); terms below 0: the business's default.
struct ClientBilling {
    QString name, address, email;
    int termsDays = -1;
};
bool readClientBilling(qlonglong clientId, ClientBilling* out, DbError* err);

// A job that can be billed: listed, of the client, on no invoice that is not cancelled.
struct Candidate {
    qlonglong jobId = 0;
    QDate date;
    QString reference;
    qlonglong typeId = 0;
    QString type;
    Unit unit = Unit::None;
    // What the rate is charged for: lines, 1 report, minutes of an Hourly job, a Misc quantity.
    qint64 quantity = 0;
    Currency rate;
    // The job's amount, rounded to the cent.
    Currency amount;
    qint64 characters = 0;
    QString countFile, countSha;
    int countRule = 0;
};
// The client's jobs in the period (both ends invalid: every one) that no invoice holds, by date.
bool candidates(qlonglong clientId, const QDate& from, const QDate& to, QVector<Candidate>* out,
                DbError* err);

struct Line {
    QString type;
    Unit unit = Unit::None;
    qint64 quantity = 0;
    Currency rate;
    Currency amount;
};
// The jobs an invoice holds as billed; the counting details for the appendix of line counts.
struct BilledJob {
    qlonglong jobId = 0;
    QString reference;
    QDate date;
    Unit unit = Unit::None;
    Currency amount;
    QString countFile, countSha;
    int countRule = 0;
    qint64 characters = 0, lines = 0;
};
struct Invoice {
    qlonglong id = 0;
    QString number;
    qlonglong clientId = 0;
    QString client, clientBlock, businessBlock, payment;
    QDate date, due;
    int termsDays = 0;
    QVector<Line> lines;
    Currency subtotal;
    Tax taxes[2];
    Currency taxAmounts[2];
    Currency total;
    bool cancelled = false;
    Currency paid;
    QVector<BilledJob> jobs;
    Invoicing::State state() const { return Invoicing::stateFor(total, paid, cancelled); }
    Currency open() const { return Invoicing::openAmount(total, paid, cancelled); }
};

// The lines of an invoice of these jobs: one a type and rate, in the order the types come first.
QVector<Line> linesFor(const QVector<Candidate>& jobs);

// Makes the invoice of the client's jobs dated `today`: the next number of the year, the due date
// from the client's terms (or the business's), the lines, the taxes that are on, the total. The jobs
// must still be free; all or nothing. The invoice as stored comes back in `out`.
bool create(qlonglong clientId, const QList<qlonglong>& jobIds, const QDate& today, Invoice* out,
            DbError* err);
// The same on the database of that connection string (another program's, in the tests and the benchmark).
bool create(const QString& connectionString, qlonglong clientId, const QList<qlonglong>& jobIds,
            const QDate& today, Invoice* out, DbError* err);
// An invoice as it was stored, with its payments' sum and its jobs.
bool read(qlonglong invoiceId, Invoice* out, DbError* err);

struct Listed {
    qlonglong id = 0;
    QString number, client;
    qlonglong clientId = 0;
    QDate date, due;
    Currency total, paid;
    bool cancelled = false;
    Invoicing::State state() const { return Invoicing::stateFor(total, paid, cancelled); }
    Currency open() const { return Invoicing::openAmount(total, paid, cancelled); }
};
// Every invoice, newest first; a client of 0 and a year of 0: all.
bool list(qlonglong clientId, int year, QVector<Listed>* out, DbError* err);

struct Payment {
    QDate date;
    Currency amount;
    QString note;
};
bool payments(qlonglong invoiceId, QVector<Payment>* out, DbError* err);
bool addPayment(qlonglong invoiceId, const Payment& p, DbError* err);
// Marks the invoice cancelled: its number and rows stay, its jobs are free for another invoice.
bool cancel(qlonglong invoiceId, DbError* err);

// The number of the invoice (not cancelled) that holds the job; empty when none does. A typist on
// the server may ask it too.
bool invoiceOfJob(qlonglong jobId, QString* number, DbError* err);
// Whether a client or a type has jobs on an invoice that is not cancelled: then it cannot be deleted.
bool clientInvoiced(qlonglong clientId, bool* invoiced, DbError* err);
bool typeInvoiced(qlonglong typeId, bool* invoiced, DbError* err);
// " and ..." keeping only the jobs (of the query's table jobs) that no invoice holds: those that can
// still be changed, stamped or re-rated. On the server it asks through the definer's function, so a
// typist may use it too.
QString freeJobCondition();
// How many jobs of the type (listed or not) no invoice holds: those a change of its rate may reach.
bool countFreeJobsOfType(qlonglong typeId, qlonglong* count, DbError* err);
// What the job frame shows of an invoiced job: "On invoice 2026-004".
QString onInvoiceText(const QString& number);

} // namespace Invoices
