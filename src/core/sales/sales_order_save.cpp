#include "core/sales/sales_order_save.h"

#include "core/db/database.h"
#include "core/trade/document_save.h"

namespace orva::sales {
namespace {

// Orders taken over from the salesman app are numbered "SO…" where the company keeps no prefixes;
// the order form numbers them without a prefix then.
QString series_prefix(Session& s, qint64 company_id, bool taken_over) {
    const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (prefixes) return prefixes->sales_order_prefix;
    return taken_over ? QStringLiteral("SO") : QString();
}

// A sales order moves no stock and names no batch. One taken over from the salesman app keeps its
// date-times, tax type and totals as they stand, and its source.
struct OrderKind {
    using Header = SalesOrder;
    using Item = SalesOrderItem;
    static constexpr trade::Fields<Header, Item> fields{&Header::so_number, &Header::so_date, &Header::customer_id,
                                                        &Item::so_id};
    static const trade::KindRules& rules() {
        static const trade::KindRules r = [] {
            trade::KindRules k(doc_kinds::Kind::SalesOrder, "save_sales_order", "sales_orders",
                               QStringLiteral("sales orders"), QStringLiteral("Sales Order"),
                               QStringLiteral("Sales Orders"), QStringLiteral("Customer is required."),
                               QStringLiteral("Sales Order not found."), QStringLiteral("sales order"),
                               {"salesorder", "so_number"});
            k.counter = &InvoiceSettings::next_so_number;
            k.prefix = &PrefixSettings::sales_order_prefix;
            k.stored_after_bounds = true;
            k.rechecks_kept_number = true;
            return k;
        }();
        return r;
    }

    std::optional<TakenOverOrder> taken_over;

    trade::Verdict party(trade::Run& run) { return trade::customer_party(run); }
    DocumentTotals totals(const trade::Run& run) { return taken_over ? taken_over->totals : trade::sales_totals(run); }
    QString prefix(const trade::Run& run) { return trade::series_prefix(run, taken_over ? QStringLiteral("SO") : QString()); }
    void finish_header(const trade::Run& run, SalesOrder& order) {
        if (!taken_over) return;
        if (!run.editing) {
            order.source = taken_over->source;
            order.salesman_name = taken_over->salesman_name;
            order.cloud_order_id = taken_over->cloud_order_id;
        }
        order.so_date = taken_over->so_date;
        order.due_date = taken_over->due_date;
        order.tax_type = taken_over->tax_type;
    }
};

trade::Draft draft_of(const SalesOrderDraft& d, const std::optional<TakenOverOrder>& taken_over) {
    // An order taken over is held to the bounds by the dates it keeps.
    trade::Draft out = trade::draft_for(d.so_id, d.company_id, d.customer_id,
                                        taken_over ? taken_over->so_date.date() : d.so_date, d.status);
    out.due_date = taken_over ? taken_over->due_date.date() : d.due_date;
    out.number = d.number;
    out.number_typed = d.number_typed;
    out.footer = trade::footer_of(d.footer);
    // Every typed line waits in the default warehouse until the conversion decides where it is drawn
    // from; lines taken over from the salesman app name none.
    out.lines_without_warehouse = taken_over.has_value();
    out.lines = trade::lines_of(d.lines);
    return out;
}

}  // namespace

QString propose_sales_order_number(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return document_number(series_prefix(s, company_id, false), settings ? settings->next_so_number : 1);
}

SalesOrderOutcome save_sales_order(const SalesOrderDraft& draft, const std::optional<User>& user) {
    OrderKind kind;
    kind.taken_over = draft.so_id ? std::nullopt : draft.taken_over;
    const trade::Saved saved = trade::save(kind, draft_of(draft, kind.taken_over), user);
    SalesOrderOutcome out;
    out.ok = saved.ok;
    out.title = saved.title;
    out.message = saved.message;
    out.so_id = saved.id;
    out.so_number = saved.number;
    out.total = saved.total;
    return out;
}

}  // namespace orva::sales
