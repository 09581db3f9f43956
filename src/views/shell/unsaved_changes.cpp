#include "views/shell/unsaved_changes.h"

#include "views/shell/page_registry.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>

namespace orva::views::unsaved_changes {
namespace {

const char* kState = "orva_unchanged_state";

const char* kLeftOut = "orva_left_out";

// The page's widgets in the order they were made, without what is inside a combo box or spin box
// (read as a whole) and without a part set aside (hidden and left out).
void collect_fields(const QWidget* parent, QList<const QWidget*>& out) {
    for (const QObject* child : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w) continue;
        if (w->isHidden() && w->property(kLeftOut).toBool()) continue;
        out << w;
        if (!qobject_cast<const QComboBox*>(w) && !qobject_cast<const QAbstractSpinBox*>(w)) collect_fields(w, out);
    }
}

// One line per field of the page, in the order the fields were made; rows added or removed change it too.
QStringList field_values(const QWidget* page) {
    QStringList out;
    QList<const QWidget*> fields;
    collect_fields(page, fields);
    for (const QWidget* w : fields) {
        QString value;
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (e->isReadOnly()) continue;
            value = e->text();
        } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
            if (t->isReadOnly()) continue;
            value = t->toPlainText();
        } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
            if (p->isReadOnly()) continue;
            value = p->toPlainText();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            // The chosen record (a searchable box may show it from a short stand-by list first, at another
            // row), or the chosen row where rows carry no record; typed text counts only while nothing is
            // chosen, as leaving the box settles it.
            const QVariant data = c->currentData();
            value = data.isValid() ? QStringLiteral("r") + data.toString() : QString::number(c->currentIndex());
            if (c->currentIndex() < 0 && c->isEditable()) value += u'|' + c->currentText();
        } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            value = s->text();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (!b->isCheckable()) continue;
            value = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            // Tables that are typed into (a grid of rights, say) count by their cells.
            if (table->editTriggers() == QAbstractItemView::NoEditTriggers) {
                bool checkable = false;
                for (int r = 0; r < table->rowCount() && !checkable; ++r)
                    for (int col = 0; col < table->columnCount() && !checkable; ++col)
                        if (const QTableWidgetItem* it = table->item(r, col)) checkable = it->flags() & Qt::ItemIsUserCheckable;
                if (!checkable) continue;
            }
            for (int r = 0; r < table->rowCount(); ++r)
                for (int col = 0; col < table->columnCount(); ++col)
                    if (const QTableWidgetItem* it = table->item(r, col))
                        value += it->text() + u'\x1f' + QString::number(int(it->checkState())) + u'\x1e';
        } else {
            continue;
        }
        out << QString::fromLatin1(w->metaObject()->className()) + u'/' + w->objectName() + u'=' + value;
    }
    return out;
}

}  // namespace

bool is_form_page(Page page) {
    switch (page) {
    case Page::ProductForm:
    case Page::CustomerForm:
    case Page::SupplierForm:
    case Page::InvoiceForm:
    case Page::SalesOrderForm:
    case Page::PurchaseOrderForm:
    case Page::PurchaseInvoiceForm:
    case Page::PaymentForm:
    case Page::CreditNoteAmountForm:
    case Page::CreditNoteProductsForm:
    case Page::FundTransferForm:
    case Page::ExpenseForm:
    case Page::Settings:
    case Page::Profile:
    case Page::Schemes:
        return true;
    default:
        return false;
    }
}

void page_shown(Page page, QWidget* widget) {
    if (!widget || !is_form_page(page)) return;
    widget->setProperty(kState, QVariant());
    // Marked at once, so a key that arrives before the next turn is checked as well, and again after
    // whatever the opening route left queued has run.
    widget->setProperty(kState, field_values(widget));
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget)] {
        if (w) w->setProperty(kState, field_values(w));
    });
}

void set_left_out(QWidget* widget, bool left_out) { widget->setProperty(kLeftOut, left_out ? QVariant(true) : QVariant()); }

void mark_clean(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kState).isValid()) {
            w->setProperty(kState, field_values(w));
            // Rows a clear let go of leave on the next turn; the state is taken again without them.
            QTimer::singleShot(0, w, [p = QPointer<QWidget>(w)] {
                if (p) p->setProperty(kState, field_values(p));
            });
            return;
        }
    }
}

bool has_unsaved_changes(const QWidget* page) {
    if (!page) return false;
    const QVariant state = page->property(kState);
    return state.isValid() && state.toStringList() != field_values(page);
}

}  // namespace orva::views::unsaved_changes
