/*
 * Answers whether a user may perform an action on a module, and supplies the lists of module keys
 * and actions that such questions are made of. A check passes through the user first (missing,
 * owner, without a role) and reaches the database only for an ordinary user with a role. There the
 * role's row for the module decides, and the role's own flags stand in when no such row exists.
 * Whatever cannot be answered is refused.
 */
#include "core/access/user_permission.h"

#include "core/db/database.h"

#include <cstdio>

namespace orva {

const std::vector<ModuleKey>& module_keys() {
    // Built once on the first call and then shared by reference. The keys must stay lower case,
    // because can() lower-cases the module name before it looks for a row.
    static const std::vector<ModuleKey> keys = {
        {"products", "Products"},
        {"categories", "Categories"},
        {"units", "Units"},
        {"companies", "Product Companies"},
        {"customers", "Customers"},
        {"suppliers", "Suppliers"},
        {"warehouses", "Warehouses"},
        {"cash_bank", "Cash Bank"},
        {"expense_master", "Expense Master"},
        {"customer_types", "Customer Types"},
        {"tax_master", "Tax Master"},
        {"schemes", "Schemes"},
        {"beat_route", "Beat Route"},
        {"invoices", "Invoices"},
        {"sales_orders", "Sales Orders"},
        {"purchase_orders", "Purchase Orders"},
        {"purchase_invoices", "Purchase Invoices"},
        {"payments", "Payments"},
        {"credit_notes", "Credit Notes"},
        {"fund_transfers", "Fund Transfers"},
        {"expenses", "Expenses"},
        {"daybook", "Daybook"},
        {"settings", "Settings"},
        {"roles", "Roles"},
        {"users", "Users"},
        {"audit_log", "Audit Log"},
        {"orva_partners", "Orva Partners Network"},
        {"system_info", "System Info"},
        {"about", "About"},
        {"stock_position", "Stock Position Summary"},
        {"scheme_discount", "Scheme Discount Report"},
        {"customer_balance", "Customer Balance Report"},
        {"vendor_balance", "Vendor Balance Report"},
        {"customer_ledger", "Customer Ledger"},
        {"supplier_ledger", "Supplier Ledger"},
        {"account_balance", "Account Balance Report"},
        {"cash_bank_ledger", "Cash / Bank Ledger"},
        {"expense_report", "Expense Report"},
        {"gst_report", "GST Report"},
        {"gst_summaries", "GST Summaries"},
        {"profit_loss", "Profit Loss (PL)"},
        {"balance_sheet", "Balance Sheet"},
    };
    return keys;
}

const QStringList& permission_actions() {
    static const QStringList actions = {"view", "create", "edit", "delete", "print",
                                        "import", "export", "download", "upload"};
    return actions;
}

namespace {
// A template because RolePermission and Role carry flags of the same names. The comparison is
// case-sensitive, so the action must arrive in lower case; an unknown action gives nullopt, which
// can() turns into a refusal.
template <class R>
std::optional<bool> flag_of(const R& r, const QString& action) {
    if (action == QLatin1String("view")) return r.can_view;
    if (action == QLatin1String("create")) return r.can_create;
    if (action == QLatin1String("edit")) return r.can_edit;
    if (action == QLatin1String("delete")) return r.can_delete;
    if (action == QLatin1String("print")) return r.can_print;
    if (action == QLatin1String("import")) return r.can_import;
    if (action == QLatin1String("export")) return r.can_export;
    if (action == QLatin1String("download")) return r.can_download;
    if (action == QLatin1String("upload")) return r.can_upload;
    return std::nullopt;
}
}  // namespace

bool UserPermission::can(const User* user, const QString& module, const QString& action) {
    if (!user) return false;
    // Owners pass before the module and action are looked at, so even an unknown action is granted
    // to them and a database failure cannot lock them out.
    if (user->is_owner) return true;
    // A role id of 0 is treated like no role at all.
    if (!user->role_id || *user->role_id == 0) return false;
    const QString key = module.toLower();
    const QString act = action.toLower();
    try {
        Session s;
        if (auto row = database::first<RolePermission>(s, QStringLiteral("role_id = ? AND module_name = ?"),
                                                       {*user->role_id, key})) {
            // A row for the module decides alone, even when it refuses: with can_edit false here
            // and true on the role, the answer is false.
            return flag_of(*row, act).value_or(false);
        }
        if (auto role = database::get<Role>(s, *user->role_id)) return flag_of(*role, act).value_or(false);
    } catch (const std::exception& e) {
        // A failed read is logged and falls through to the refusal below.
        std::fprintf(stderr, "Error checking permission: %s\n", e.what());
    }
    return false;
}

}  // namespace orva
