// The scheme discount report: every sales-invoice line of a period that carries a scheme percentage or
// a flat scheme amount, with the percentage worked back into rupees, read in one pass over the period's
// invoices and their lines with the names from the masters; its search filter, status line and the
// two sheets of its export.
#pragma once
#include "core/reports/report_frame.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orva::reports {

struct SchemeRow {
    QString inv_no;
    QDate date;  // the invoice's day
    QString customer;  // "—" when the invoice's customer is not one of the company's
    QString product;   // "—" when the line's product is not one of the company's
    double qty = 0.0;
    QString unit;      // "—" when the unit is not found
    double rate = 0.0;  // as typed, GST-inclusive
    double sch_pct = 0.0;
    double sch_pct_amt = 0.0;
    double sch_flat = 0.0;
    double total_disc = 0.0;
    double net_total = 0.0;
    QDate inv_date;
};

// The percentage discount in rupees of a line whose stored taxable value has already lost the
// percentage and then the flat amount: the value before the scheme is (taxable + flat) / (1 - pct/100).
// A percentage of 100 or more leaves nothing to divide by; the stored taxable value is the base then.
// 0 for a percentage of 0 or below. Nothing is rounded.
double scheme_pct_amount(double taxable, double pct, double flat);

// The company's scheme lines in the period, newest invoice first (date and time, then number by code
// point, both descending), the lines of one invoice in their stored order. Throws database::DbError.
std::vector<SchemeRow> scheme_rows(qint64 company_id, const Period& period);

// Rows whose customer contains the customer text and whose product contains the product text, both
// trimmed and compared in lower case; empty texts match every row. Order is kept.
std::vector<SchemeRow> filter_scheme_rows(const std::vector<SchemeRow>& rows, const QString& customer,
                                          const QString& product);

// True for the first row of each invoice among `rows`: its number differs from the row before.
std::vector<bool> invoice_heads(const std::vector<SchemeRow>& rows);

// "3 line(s) across 1 invoice(s)   |   Total Scheme Discount: ₹150.00   |   Net Invoice Total: ₹1,003.00"
QString scheme_status(const std::vector<SchemeRow>& rows);

// "6.90%": two decimals and a percent sign.
QString pct_text(double pct);

// The "Scheme Report" and "Report Info" sheets for the rows shown and the period they were read for.
// The sheets draw their lines from `rows` when written: they are written while `rows` lives.
std::vector<ReportSheet> scheme_report_sheets(const std::vector<SchemeRow>& rows, const Period& period,
                                              const QDateTime& generated);

}  // namespace orva::reports
