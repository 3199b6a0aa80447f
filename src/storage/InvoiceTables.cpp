/*
 * Supplies the SQL text that creates the invoicing tables, their indexes and the triggers that
 * guard them. An invoice holds its own copies of the client, business and tax details, with its
 * lines in invline and the billed jobs in invjob, tied by plain invid numbers. The triggers rest
 * on invoice.invcancelled: while it is 0 the billed jobs are locked and payments are accepted;
 * once it is set the jobs can be changed again and new payments are refused. The text must run
 * where the jobs table already exists, because two triggers are attached to it.
 */
#include "storage/InvoiceTables.h"

namespace InvoiceTables {

const char* sql() {
    // IF NOT EXISTS leaves a table or trigger that is already there as it is, so a column or
    // condition changed in this text does not reach a database that has the old one. The key of
    // invjob allows a job once on each invoice but on several invoices, so that a job can be
    // billed again after a cancellation.
    return R"SQL(
CREATE TABLE IF NOT EXISTS business (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  bizname TEXT, bizaddress TEXT, bizphone TEXT, bizemail TEXT, biztaxnumber TEXT, bizpayment TEXT,
  bizlogo TEXT,
  bizformat TEXT NOT NULL DEFAULT '{year}-{n:3}',
  bizfirst INTEGER NOT NULL DEFAULT 1,
  bizterms INTEGER NOT NULL DEFAULT 30,
  biztax1name TEXT, biztax1pct CURRENCY, biztax1on INTEGER NOT NULL DEFAULT 0,
  biztax2name TEXT, biztax2pct CURRENCY, biztax2on INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS invoice (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invnumber TEXT NOT NULL UNIQUE,
  invyear INTEGER NOT NULL,
  invseq INTEGER NOT NULL,
  invacctid INTEGER NOT NULL,
  invclient TEXT,
  invclientblock TEXT,
  invbusiness TEXT,
  invpayment TEXT,
  invdate DATE NOT NULL,
  invdue DATE NOT NULL,
  invterms INTEGER,
  invsubtotal CURRENCY NOT NULL,
  invtax1name TEXT, invtax1pct CURRENCY, invtax1 CURRENCY,
  invtax2name TEXT, invtax2pct CURRENCY, invtax2 CURRENCY,
  invtotal CURRENCY NOT NULL,
  invcancelled INTEGER NOT NULL DEFAULT 0,
  UNIQUE (invyear, invseq)
);
CREATE TABLE IF NOT EXISTS invline (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invid INTEGER NOT NULL,
  lineno INTEGER NOT NULL,
  linetype TEXT,
  lineunit TEXT,
  lineqty INTEGER NOT NULL,
  linerate CURRENCY NOT NULL,
  lineamount CURRENCY NOT NULL
);
CREATE INDEX IF NOT EXISTS invline_invid ON invline (invid);
CREATE TABLE IF NOT EXISTS invjob (
  invid INTEGER NOT NULL,
  jobid INTEGER NOT NULL,
  jobamount CURRENCY NOT NULL,
  jobreference TEXT, jobdate DATE, jobunit TEXT, jobcountfile TEXT, jobcountrule INTEGER,
  jobchar INTEGER, joblines INTEGER, jobcountsha TEXT,
  PRIMARY KEY (invid, jobid)
);
CREATE INDEX IF NOT EXISTS invjob_jobid ON invjob (jobid);
CREATE TABLE IF NOT EXISTS payment (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invid INTEGER NOT NULL,
  paydate DATE NOT NULL,
  payamount CURRENCY NOT NULL,
  paynote TEXT
);
CREATE TRIGGER IF NOT EXISTS qw_invoiced_job_update BEFORE UPDATE ON jobs
WHEN EXISTS (SELECT 1 FROM invjob JOIN invoice ON invoice.id = invjob.invid
             WHERE invjob.jobid = OLD.id AND invoice.invcancelled = 0)
BEGIN SELECT RAISE(ABORT, 'This job is on an invoice and cannot be changed.'); END;
CREATE TRIGGER IF NOT EXISTS qw_invoiced_job_delete BEFORE DELETE ON jobs
WHEN EXISTS (SELECT 1 FROM invjob JOIN invoice ON invoice.id = invjob.invid
             WHERE invjob.jobid = OLD.id AND invoice.invcancelled = 0)
BEGIN SELECT RAISE(ABORT, 'This job is on an invoice and cannot be deleted.'); END;
CREATE TRIGGER IF NOT EXISTS qw_invoiced_payment BEFORE INSERT ON payment
WHEN NOT EXISTS (SELECT 1 FROM invoice WHERE id = NEW.invid AND invcancelled = 0)
BEGIN SELECT RAISE(ABORT, 'A payment needs an invoice that is not cancelled.'); END;
CREATE TRIGGER IF NOT EXISTS qw_invoice_kept BEFORE DELETE ON invoice
BEGIN SELECT RAISE(ABORT, 'An invoice is never deleted: cancel it instead.'); END;
)SQL";
}

} // namespace InvoiceTables
