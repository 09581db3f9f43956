/*
 * Edits two reference texts and an optional date of one saved invoice. The constructor builds the
 * form from the texts handed in by the derived dialog, wires the buttons and then calls load,
 * which fills the fields and sets loaded_. Saving may ask a question first, then hands all three
 * values to the core in one call and turns the outcome into accept, reject or a dialog that stays
 * open. The kind, invoice id and company id fixed at construction drive both the read and the
 * write.
 */
#include "views/sales/compliance_dialog.h"

#include "core/common/clock.h"
#include "views/shell/dialogs.h"
#include "views/widgets/clickable_date_edit.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orva::views {

ComplianceDialog::ComplianceDialog(sales::ComplianceKind kind, const Texts& texts, qint64 invoice_id,
                                   qint64 company_id, QWidget* parent)
    : QDialog(parent), kind_(kind), texts_(texts), invoice_id_(invoice_id), company_id_(company_id) {
    setWindowTitle(texts_.window_title);
    setMinimumWidth(450);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);

    heading = new QLabel(texts_.heading, this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #1e3a8a;"));
    v->addWidget(heading);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    v->addWidget(line);

    auto* info = new QHBoxLayout;
    invoice_label = new QLabel(this);
    customer_label = new QLabel(this);
    for (QLabel* l : {invoice_label, customer_label}) l->setStyleSheet(QStringLiteral("font-weight: bold; color: #475569;"));
    info->addWidget(invoice_label);
    info->addStretch();
    info->addWidget(customer_label);
    v->addLayout(info);

    v->addWidget(new QLabel(texts_.first_label, this));
    first_input = new QLineEdit(this);
    first_input->setPlaceholderText(texts_.first_placeholder);
    // A limit of 0 must not reach setMaxLength, which would then let no character in; the field
    // keeps Qt's own limit instead.
    if (texts_.first_max > 0) first_input->setMaxLength(texts_.first_max);
    v->addWidget(first_input);
    v->addWidget(new QLabel(texts_.second_label, this));
    second_input = new QLineEdit(this);
    second_input->setPlaceholderText(texts_.second_placeholder);
    if (texts_.second_max > 0) second_input->setMaxLength(texts_.second_max);
    v->addWidget(second_input);

    date_check = new QCheckBox(texts_.date_check, this);
    v->addWidget(date_check);
    date_edit = new ClickableDateEdit(this);
    date_edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_edit->setDate(clock::today());
    date_edit->setEnabled(false);
    v->addWidget(date_edit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("secondary_btn"));
    save_btn = new QPushButton(QStringLiteral("Save"), this);
    save_btn->setObjectName(QStringLiteral("primary_btn"));
    buttons->addWidget(cancel_btn);
    buttons->addWidget(save_btn);
    v->addLayout(buttons);

    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_btn, &QPushButton::clicked, this, &ComplianceDialog::save);
    connect(date_check, &QCheckBox::toggled, this, &ComplianceDialog::on_date_toggled);
    // Last, because load writes into the widgets made above. The toggled connection already exists
    // by now, which is why load has to block it.
    load();
}

void ComplianceDialog::load() {
    std::optional<sales::ComplianceDetails> details;
    try {
        details = sales::load_compliance(kind_, invoice_id_, company_id_);
    } catch (const std::exception& e) {
        qWarning() << "Reading the invoice failed:" << e.what();
    }
    // A failed read and a missing invoice both arrive here with empty details. loaded_ stays
    // false, and the message box runs before the constructor has returned, so a caller can test
    // loaded() only afterwards.
    if (!details) {
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
        return;
    }
    loaded_ = true;
    invoice_label->setText(QStringLiteral("Invoice: ") + details->invoice_number);
    customer_label->setText(QStringLiteral("Customer: ") + details->customer_name);
    first_input->setText(details->first);
    second_input->setText(details->second);
    if (details->date) {
        date_edit->setDate(*details->date);
        // A stored date is shown without opening the calendar.
        QSignalBlocker block(date_check);
        date_check->setChecked(true);
        date_edit->setEnabled(true);
    }
}

void ComplianceDialog::on_date_toggled(bool checked) {
    date_edit->setEnabled(checked);
    if (checked) date_edit->open_calendar();
}

void ComplianceDialog::save() {
    const QString first = first_input->text().trimmed();
    // The trimmed text is both what the question is about and what is stored: " AB1 " is checked
    // and saved as "AB1".
    const QString question = sales::soft_check_question(kind_, first);
    // An empty question means there is nothing to ask. Answering no returns before anything is
    // written and leaves the dialog open.
    if (!question.isEmpty() && !dialogs::question(this, QStringLiteral("Validation Warning"), question)) return;
    // The date field holds a date even while disabled, today's by default, so the tick alone
    // decides: unticked, no date is passed on.
    const std::optional<QDate> date = date_check->isChecked() ? std::optional<QDate>(date_edit->date()) : std::nullopt;
    bool stored = false;
    try {
        stored = sales::save_compliance(kind_, invoice_id_, company_id_, first, second_input->text(), date, user);
    } catch (const std::exception& e) {
        qWarning() << texts_.failure_lead << e.what();
        dialogs::critical(this, QStringLiteral("Error"),
                          texts_.failure_lead + QLatin1Char('\n') +
                              QStringLiteral("The invoice could not be saved. Please try again."));
        return;
    }
    if (!stored) {
        // Deleted meanwhile: nothing was stored, and saying so beats pretending it was.
        dialogs::critical(this, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
        reject();
        return;
    }
    accept();
}

}  // namespace orva::views
