#include "core/sales/sales_order_save.h"

#include "core/access/guard.h"
#include "core/access/user_permission.h"
#include "core/common/audit.h"
#include "core/common/clock.h"
#include "core/common/money.h"
#include "core/db/database.h"
#include "core/db/doc_kinds.h"
#include "core/common/numbering.h"
#include "core/sales/line_checks.h"
#include "core/stock/batchsystem.h"

#include <cstdio>

namespace orva::sales {
namespace {

const QString MODULE = QStringLiteral("Sales Orders");
const QString VALIDATION = QStringLiteral("Validation Error");

SalesOrderOutcome refused(const QString& title, const QString& message) {
    SalesOrderOutcome out;
    out.title = title;
    out.message = message;
    return out;
}

const numbering::Series ORDERS{"salesorder", "so_number"};

// Orders taken over from the salesman app are numbered "SO…" where the company keeps no prefixes;
// the order form numbers them without a prefix then.
QString series_prefix(Session& s, qint64 company_id, bool taken_over) {
    const auto prefixes = database::first<PrefixSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    if (prefixes) return prefixes->sales_order_prefix;
    return taken_over ? QStringLiteral("SO") : QString();
}

// The figures as texts, so that stored figures pass the same input checks as typed ones.
LineTexts texts_of(const SalesOrderLineDraft& line) {
    if (!line.as_given) return line.texts;
    auto t = [](double v) { return QString::number(v, 'g', 17); };
    const LineMoney& m = *line.as_given;
    return {t(m.qty), t(m.rate), t(m.disc_pct), t(m.scheme_disc_pct), t(m.scheme_flat_amt)};
}

}  // namespace

QString propose_sales_order_number(qint64 company_id) {
    Session s(Session::Access::Read);
    const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});
    return document_number(series_prefix(s, company_id, false), settings ? settings->next_so_number : 1);
}

SalesOrderOutcome save_sales_order(const SalesOrderDraft& draft, const std::optional<User>& user) {
    const bool editing = draft.so_id.has_value();
    const qint64 company_id = draft.company_id;
    const char* right = access::create_or_edit(editing);
    if (auto a = access::guard("save_sales_order", user, company_id, "sales_orders", right,
                               QStringLiteral("%1 sales orders").arg(right));
        !a)
        return refused(QStringLiteral("Access Denied"), a.error);

    const std::optional<TakenOverOrder> taken_over = editing ? std::nullopt : draft.taken_over;
    const QString of_parent = doc_kinds::of(doc_kinds::Kind::SalesOrder).parent + QStringLiteral(" = ?");
    try {
        Session s;
        const auto customer = draft.customer_id ? database::get_in_company<Customer>(s, *draft.customer_id, company_id)
                                                : std::nullopt;
        if (!customer) return refused(VALIDATION, QStringLiteral("Customer is required."));
        if (draft.lines.empty()) return refused(VALIDATION, QStringLiteral("At least one product item is required."));
        LineProducts products;
        if (auto why = check_lines(s, company_id, draft.lines, texts_of, products)) return refused(VALIDATION, *why);
        const auto footer = footer_amounts(draft.footer);
        if (!footer) return refused(VALIDATION, QStringLiteral("Totals inputs must be numeric."));

        const auto company = database::get<Company>(s, company_id);
        const bool intra = is_intra_state(customer->state_code, company ? company->state : QString());
        const auto settings = database::first<InvoiceSettings>(s, QStringLiteral("company_id = ?"), {company_id});

        std::vector<LineMoney> money;
        money.reserve(draft.lines.size());
        for (const SalesOrderLineDraft& line : draft.lines)
            money.push_back(line.as_given ? *line.as_given
                                          : line_money(line.texts, products.by_id.value(*line.product_id).tax_percentage,
                                                       intra));
        const DocumentTotals totals = taken_over ? taken_over->totals
                                                 : document_totals(money, *footer, settings && settings->tcs_enabled,
                                                                   settings ? settings->tcs_percentage : 0.0);
        if (auto why = refused_document(*footer, totals, taken_over ? taken_over->so_date.date() : draft.so_date,
                                        taken_over ? taken_over->due_date.date() : draft.due_date))
            return refused(VALIDATION, *why);

        std::optional<SalesOrder> stored;
        if (editing) {
            stored = database::get_in_company<SalesOrder>(s, *draft.so_id, company_id);
            if (!stored) return refused(QStringLiteral("Error"), QStringLiteral("Sales Order not found."));
        }

        SalesOrder order = editing ? *stored : SalesOrder{};
        QString number = draft.number.trimmed();
        if (!editing) {
            const QString prefix = series_prefix(s, company_id, taken_over.has_value());
            const auto issued = numbering::issue_number(s, ORDERS, prefix, settings ? settings->next_so_number : 1,
                                                        company_id, number, draft.number_typed);
            if (!issued)
                return refused(VALIDATION, QStringLiteral("Number %1 is already used by another document.").arg(number));
            number = issued->number;
            if (settings) {
                InvoiceSettings next = *settings;
                next.next_so_number = issued->counter + 1;
                database::update(s, next);
            }
            order.company_id = company_id;
            order.created_at = clock::now_local();
            if (taken_over) {
                order.source = taken_over->source;
                order.salesman_name = taken_over->salesman_name;
                order.cloud_order_id = taken_over->cloud_order_id;
            }
        } else {
            if (number.isEmpty()) number = order.so_number;
            if (numbering::number_owner(s, ORDERS, company_id, number, *stored->id))
                return refused(VALIDATION, QStringLiteral("Number %1 is already used by another document.").arg(number));
            database::remove_where<SalesOrderItem>(s, of_parent, {*stored->id});
        }

        order.so_number = number;
        order.customer_id = *customer->id;
        if (taken_over) {
            order.so_date = taken_over->so_date;
            order.due_date = taken_over->due_date;
            order.tax_type = taken_over->tax_type;
        } else {
            const QDateTime now = clock::now_local();
            order.so_date = QDateTime(draft.so_date.isValid() ? draft.so_date : now.date(), now.time());
            order.due_date = QDateTime(draft.due_date.isValid() ? draft.due_date : order.so_date.date(), QTime(0, 0));
            order.tax_type = intra ? QStringLiteral("CGST_SGST") : QStringLiteral("IGST");
        }
        order.manual_discount = footer->manual_discount;
        order.previous_balance = footer->previous_balance;
        order.additional_charges = footer->additional_charges;
        order.paid_amount = footer->paid_amount;
        order.subtotal = totals.subtotal;
        order.cgst = totals.cgst;
        order.sgst = totals.sgst;
        order.igst = totals.igst;
        order.tax = totals.tax;
        order.tcs_amount = totals.tcs_amount;
        order.total = totals.total;
        // A converted order stays converted through edits, so that it never becomes a second invoice.
        if (!(editing && order.status == QStringLiteral("Converted"))) order.status = draft.status;
        database::save(s, order);

        // Every typed line waits in the default warehouse until the conversion decides where it is
        // drawn from; lines taken over from the salesman app name none.
        const auto warehouse = taken_over ? std::nullopt : batchsystem::get_default_warehouse_id(company_id, &s);
        database::BulkInsert<SalesOrderItem> add_line(s);
        for (size_t i = 0; i < draft.lines.size(); ++i) {
            SalesOrderItem item;
            item.so_id = *order.id;
            item.product_id = *draft.lines[i].product_id;
            item.unit_id = *draft.lines[i].unit_id;
            item.warehouse_id = warehouse;
            store_line_money(item, money[i]);
            add_line.add(item);
        }

        log_action(user, editing ? QStringLiteral("Update") : QStringLiteral("Create"), MODULE,
                   QStringLiteral("Sales Order '%1' (Total: ₹%2) was %3 successfully.")
                       .arg(number, fmt2(order.total), editing ? QStringLiteral("updated") : QStringLiteral("created")),
                   company_id);
        s.commit();

        SalesOrderOutcome out;
        out.ok = true;
        out.so_id = *order.id;
        out.so_number = number;
        out.total = order.total;
        return out;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Saving the sales order failed: %s\n", e.what());
        return refused(QStringLiteral("Error"), QStringLiteral("The sales order could not be saved. Nothing was changed."));
    }
}

}  // namespace orva::sales
