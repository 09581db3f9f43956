// The one table of document and voucher kinds: where each kind is stored, which columns hold its
// date, party, number and company, how it is told apart from kinds sharing its table, and how its
// lines move stock. Stock figures, usage counts, the daybook and the reports read it.
#pragma once
#include <QString>
#include <vector>

namespace orva::doc_kinds {

enum class Kind {
    SalesInvoice,
    SalesOrder,
    PurchaseOrder,
    PurchaseInvoice,
    CreditNoteProducts,
    DebitNoteProducts,
    CreditNoteAmount,
    DebitNoteAmount,
    Receipt,
    Payment,
    FundTransfer,
    Expense,
};

enum class StockEffect { None, Adds, Takes };

struct DocKind {
    Kind kind;
    QString name;    // the kind as lists and the daybook name it: "Sales Invoice", "Credit Note"
    QString header;  // header table
    QString lines;   // line table; empty for a kind without lines
    QString parent;  // line column naming the header; empty without lines
    QString line_singular;  // "sales invoice line", for usage messages
    QString line_plural;
    QString date;
    QString number;
    QString company;
    QString party;              // column of the party's id; empty when the kind names no party
    QString party_type_column;  // set where one table holds customers' and suppliers' records
    QString party_table;        // "customer" or "supplier" where the table fixes the party's kind
    // Where one header table holds several kinds: the values that single this one out.
    QString voucher_type;
    QString note_type;
    StockEffect stock = StockEffect::None;
    bool batches = false;  // its lines carry batch numbers that count in batch stock
};

// Every kind, in the order lists and messages name them.
const std::vector<DocKind>& all();
const DocKind& of(Kind kind);

// One line table with its header, as the usage counts and stock figures read it.
struct LineTable {
    QString lines;
    QString parent;
    QString header;
    QString singular;
    QString plural;
    // SQL over the header alias "h" giving +1 for lines that add stock and -1 for those that take
    // it; empty for a table whose lines move no stock.
    QString stock_sign;
};

// Every distinct line table, in the order of all().
const std::vector<LineTable>& line_tables();

// The line tables that move stock: those that add first, then those that go both ways, then those
// that take, so that every stock figure adds the tables up in the same order.
const std::vector<LineTable>& stock_line_tables();

// The line tables whose batch numbers count in batch stock, in the order of stock_line_tables().
const std::vector<LineTable>& batch_line_tables();

}  // namespace orva::doc_kinds
