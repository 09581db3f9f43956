// What the workspace's pages hold once it has opened them, read from the pages themselves: the user
// and company each page was handed, the record a form or preview has open, and the rows a list shows;
// and a set of stored records for the routes to open.
#pragma once
#include "core/db/models.h"

#include <QString>
#include <optional>

class QWidget;

namespace orva::testing {

// The user the page holds: none when the page keeps no user, else what it was handed (null after a
// sign-out).
std::optional<std::optional<User>> held_user(QWidget* page);
// The company the page works in; none when the page keeps no company (or has not been given one).
std::optional<qint64> held_company(QWidget* page);
// The record a form or preview has open: a form's record id ("new" for a blank form), after it the
// voucher type for the vouchers and notes ("12 Payment", "new Debit Note"); a preview's document
// number. Empty for other pages.
QString held_record(QWidget* page);
// "<record>@<company>" of a form or preview, as one text for a table of routes.
QString held(QWidget* page);
// Whether a list, report or table of the page shows a cell of exactly this text.
bool shows(QWidget* page, const QString& text);

// One record of each kind the routes open, stored in a company, numbered "<prefix>-<tag>" ("INV-A").
struct Books {
    qint64 product = 0, customer = 0, supplier = 0, invoice = 0, order = 0, po = 0, pi = 0, payment = 0,
           receipt = 0, credit_amount = 0, debit_products = 0, transfer = 0, expense = 0;
};
Books add_books(qint64 company_id, const QString& tag);
// A credit or debit note ("Amount" or "Products") of the company with this number; its id.
qint64 add_stored_note(qint64 company_id, const QString& number, const QString& voucher_type, const QString& note_type);

// Single records of the lists, numbered or named with the tag; each returns the text its list shows.
QString add_listed_product(qint64 company_id, const QString& tag);
QString add_listed_customer(qint64 company_id, const QString& tag);
QString add_listed_supplier(qint64 company_id, const QString& tag);
QString add_listed_invoice(qint64 company_id, const QString& tag);
QString add_listed_order(qint64 company_id, const QString& tag);
QString add_listed_po(qint64 company_id, const QString& tag);
QString add_listed_pi(qint64 company_id, const QString& tag);
QString add_listed_payment(qint64 company_id, const QString& tag);
QString add_listed_note(qint64 company_id, const QString& tag);
QString add_listed_transfer(qint64 company_id, const QString& tag);
QString add_listed_expense(qint64 company_id, const QString& tag);

}  // namespace orva::testing
