#pragma once

// The invoicing tables of the local job database (the business details, invoices with their lines,
// the jobs they bill and their payments) and the triggers that keep an invoiced job as it was billed
// and an invoice for good. Made with every new job database (Schema) and added to an older one when
// it is opened (Connection::addMissingColumns); every statement may run again. Text alone, so that
// both can include it.
namespace InvoiceTables {

const char* sql();

} // namespace InvoiceTables
