/*
 * Fetches the companies of the partner network on a worker thread and shows them in a searchable
 * table with buttons to copy, mail and visit. refresh_partners() starts a worker, whose single
 * result comes back to on_result() on the view's thread. There the company's own entry is taken
 * out and the rest kept in partners_. _apply_filter() derives filtered_ from that list and
 * _populate_table() rebuilds the rows, so a search needs no new fetch. Mail and web links pass
 * through a replaceable opener, and only after the address has been turned into a valid URL.
 */
#include "views/partners/orva_partners_view.h"
#include "views/widgets/column_fit.h"

#include "core/cloud/firebase_service.h"
#include "core/partners/partners_network.h"
#include "views/shell/dialogs.h"
#include "views/shell/icons.h"
#include "views/widgets/no_focus_delegate.h"
#include "views/widgets/paged_list_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

namespace orva::views {

namespace {

// The one opener shared by all views, made on first use. It is returned by reference so that
// set_url_opener_for_tests() can replace it.
std::function<bool(const QUrl&)>& url_opener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

const QColor ICON_BLUE(0x1d, 0x4e, 0xd8);

// The object name tells the buttons of a row apart. The "marked" property selects the highlighted
// look in the style sheet below.
QToolButton* small_button(QWidget* parent, const QString& glyph, const QString& tip, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(state_icon(glyph, ICON_BLUE, 13));
    b->setIconSize(QSize(13, 13));
    b->setFixedSize(24, 24);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // The table hands the keys to its buttons and marks the one they act on.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                    "QToolButton[marked=\"true\"] { background: #d6e4f7; border: 1px solid #0057b8; }"));
    return b;
}

// Made without a parent; setCellWidget() gives it to the table, which then owns it.
QWidget* transparent_cell() {
    auto* cell = new QWidget;
    cell->setAttribute(Qt::WA_TranslucentBackground);
    return cell;
}

}  // namespace

// Runs on the worker's own thread, so it touches no widget and reports by signal only. Failures
// are turned into a result as well, because an exception must not leave run() and the view waits
// for an answer to release its button.
void _FetchPartnersWorker::run() {
    try {
        emit result_ready(true, firebase::fetch_all_companies_from_firebase(), {});
    } catch (const firebase::FirebaseError& e) {
        emit result_ready(false, {}, e.message());
    } catch (const std::exception& e) {
        emit result_ready(false, {}, QString::fromUtf8(e.what()));
    }
}

// An empty function puts the desktop opener back.
void OrvaPartnersView::set_url_opener_for_tests(std::function<bool(const QUrl&)> opener) {
    url_opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

OrvaPartnersView::OrvaPartnersView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Orva Partners Network"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; background: transparent;"));
    top->addWidget(title);
    top->addStretch();
    refresh_btn = new QPushButton(fa_icon(QStringLiteral("fa5s.sync"), ICON_BLUE), QStringLiteral(" Refresh"), this);
    refresh_btn->setObjectName(QStringLiteral("secondary_btn"));
    top->addWidget(refresh_btn);
    layout->addLayout(top);
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Search partners by name, location, email, phone..."));
    layout->addWidget(search_input);
    table = new ListTable(this);
    table->setColumnCount(6);
    fit_open_columns(table);  // widths the page gives below are the least its columns take
    table->setHorizontalHeaderLabels({QStringLiteral("Logo"), QStringLiteral("Partner Name"), QStringLiteral("Location"),
                                      QStringLiteral("Phone Number"), QStringLiteral("Email Address"),
                                      QStringLiteral("Actions")});
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(48);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setItemDelegate(new NoFocusDelegate(table));
    // This call sets the mode of all columns, so the fixed modes of the logo and action columns
    // have to follow it.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table->setColumnWidth(0, 76);
    table->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Fixed);
    table->setColumnWidth(5, 90);
    layout->addWidget(table, 1);

    spin_timer_ = new QTimer(this);
    spin_timer_->setInterval(60);
    connect(spin_timer_, &QTimer::timeout, this, [this] {
        // A step of 30 degrees every 60 ms makes a full turn in 12 steps, about 0.7 seconds. The
        // remainder keeps the angle between 0 and 330.
        spin_angle_ = (spin_angle_ + 30) % 360;
        refresh_btn->setIcon(rotated_fa_icon(QStringLiteral("fa5s.sync"), ICON_BLUE, 14, spin_angle_));
    });
    connect(refresh_btn, &QPushButton::clicked, this, &OrvaPartnersView::refresh_partners);
    connect(search_input, &QLineEdit::textChanged, this, &OrvaPartnersView::_apply_filter);
}

// The workers are children of the view, and destroying a QThread that still runs aborts the
// program, so each is waited for. They are disconnected first, so no result reaches a view that is
// going away. Closing during a slow fetch therefore blocks until the fetch ends.
OrvaPartnersView::~OrvaPartnersView() {
    for (_FetchPartnersWorker* w : workers_) {
        w->disconnect(this);
        w->wait();
    }
}

void OrvaPartnersView::refresh_partners() {
    refresh_btn->setEnabled(false);
    refresh_btn->setText(QStringLiteral(" Loading..."));
    // A refresh called from code while the icon is already turning does not set it back to the
    // start.
    if (!spin_timer_->isActive()) {
        spin_angle_ = 0;
        spin_timer_->start();
    }
    auto* worker = new _FetchPartnersWorker(this);
    workers_ << worker;
    // Naming the view as context makes this a queued call on the view's thread, although the
    // signal is sent from the worker's. on_result() may therefore change widgets.
    connect(worker, &_FetchPartnersWorker::result_ready, this,
            [this, worker](bool ok, const QList<QVariantMap>& profiles, const QString& error) {
                on_result(worker, ok, profiles, error);
            });
    worker->start();
}

void OrvaPartnersView::on_result(_FetchPartnersWorker* worker, bool ok, const QList<QVariantMap>& profiles,
                                 const QString& error) {
    // Taken off the list before it is deleted, so the destructor never meets a dead pointer.
    workers_.removeOne(worker);
    // The signal is sent from inside run(), so the thread may still be finishing when the result
    // arrives. It must have ended before the object is deleted.
    worker->wait();
    worker->deleteLater();
    spin_timer_->stop();
    refresh_btn->setEnabled(true);
    refresh_btn->setText(QStringLiteral(" Refresh"));
    refresh_btn->setIcon(fa_icon(QStringLiteral("fa5s.sync"), ICON_BLUE));
    // A failed fetch leaves partners_ and the table as they were, so an earlier list stays in
    // view.
    if (!ok) {
        dialogs::critical(this, QStringLiteral("Fetch Failed"), QStringLiteral("Could not load partners:\n") + error);
    } else {
        QString own;
        // Failing to read the own code is logged and does not keep the fetched partners from being
        // shown.
        try {
            own = partners::own_company_code(company_id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Reading the company's code failed: %s\n", e.what());
        }
        partners_ = partners::without_own(profiles, own);
        _apply_filter();
    }
    // Sent last, after success and failure alike.
    emit refresh_finished();
}

void OrvaPartnersView::_apply_filter() {
    filtered_ = partners::filter_partners(partners_, search_input->text());
    _populate_table();
}

void OrvaPartnersView::_populate_table() {
    // Going to zero rows first drops the old items and cell widgets. Otherwise a row that had a
    // logo label could keep it beneath or over the dash of the partner now shown there.
    table->setRowCount(0);
    table->setRowCount(int(filtered_.size()));
    for (int r = 0; r < int(filtered_.size()); ++r) {
        const QVariantMap& p = filtered_[r];
        const partners::Logo logo = partners::decode_logo(p.value(QStringLiteral("logo_base64")).toString());
        if (logo.state == partners::LogoState::Image) {
            auto* label = new QLabel;
            label->setAlignment(Qt::AlignCenter);
            // The picture is fitted into 60 by 36 with its proportions kept, inside a column of 76
            // and a row of 48. A logo of 300 by 100 becomes 60 by 20, and one of 120 by 120
            // becomes 36 by 36.
            label->setPixmap(QPixmap::fromImage(logo.image.scaled(60, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            table->setCellWidget(r, 0, label);
        } else {
            // A partner without a logo gets a dash; one whose logo gives no image gets an empty
            // cell.
            auto* item = new QTableWidgetItem(logo.state == partners::LogoState::None ? QStringLiteral("—") : QString());
            item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, 0, item);
        }
        auto* name = new QTableWidgetItem(p.value(QStringLiteral("company_name")).toString());
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setForeground(QColor(0x1e, 0x3a, 0x8a));
        table->setItem(r, 1, name);
        table->setItem(r, 2, new QTableWidgetItem(partners::partner_location(p)));

        // Fills a contact column with the text and its copy button, or with a dash alone when
        // there is nothing to copy. The click handler keeps its own copies of the field and value,
        // as it runs long after this loop.
        auto contact = [&](int column, const QString& value, const QString& field, const char* button_name) {
            if (value.isEmpty()) {
                table->setItem(r, column, new QTableWidgetItem(QStringLiteral("—")));
                return;
            }
            QWidget* cell = transparent_cell();
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(6, 0, 6, 0);
            auto* label = new QLabel(value, cell);
            label->setTextFormat(Qt::PlainText);  // a remote text, never read as markup
            row->addWidget(label);
            QToolButton* copy = small_button(cell, QStringLiteral("fa5s.copy"), QStringLiteral("Copy ") + field, button_name);
            row->addWidget(copy);
            row->addStretch();
            connect(copy, &QToolButton::clicked, this, [this, field, value] { copy_text(field, value); });
            table->setCellWidget(r, column, cell);
        };
        // Trimmed before the test for empty, so a value of blanks alone counts as missing: it
        // shows a dash, and for the e-mail the mail button is disabled too.
        const QString mobile = p.value(QStringLiteral("mobile")).toString().trimmed();
        const QString email = p.value(QStringLiteral("email")).toString().trimmed();
        const QString website = p.value(QStringLiteral("website")).toString();
        contact(3, mobile, QStringLiteral("Phone Number"), "copy_phone_btn");
        contact(4, email, QStringLiteral("Email Address"), "copy_email_btn");

        QWidget* actions = transparent_cell();
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(4, 0, 4, 0);
        row->setAlignment(Qt::AlignCenter);
        QToolButton* mail = small_button(actions, QStringLiteral("fa5s.envelope"), QStringLiteral("Email Partner"), "mail_btn");
        mail->setEnabled(!email.isEmpty());
        QToolButton* web = small_button(actions, QStringLiteral("fa5s.globe"), QStringLiteral("Visit Website"), "web_btn");
        web->setEnabled(!website.isEmpty());
        row->addWidget(mail);
        row->addWidget(web);
        connect(mail, &QToolButton::clicked, this, [this, email] { open_mail(email); });
        connect(web, &QToolButton::clicked, this, [this, website] { open_website(website); });
        table->setCellWidget(r, 5, actions);
    }
    table->rows_changed();
}

void OrvaPartnersView::copy_text(const QString& field, const QString& text) {
    QApplication::clipboard()->setText(text);
    // Both values go in with one arg() call, so a "%1" or "%2" inside the copied text is not
    // replaced in turn.
    dialogs::information(this, QStringLiteral("Copied"), QStringLiteral("Copied %1 '%2' to clipboard.").arg(field, text));
}

// The address comes from a remote profile. When mail_url() gives no URL for it, the user is told
// and nothing is opened.
void OrvaPartnersView::open_mail(const QString& email) {
    const auto url = partners::mail_url(email);
    if (!url) {
        dialogs::warning(this, QStringLiteral("Invalid Email"),
                         QStringLiteral("The partner's e-mail address '%1' is not a valid address.").arg(email.trimmed()));
        return;
    }
    url_opener()(*url);
}

// Works like open_mail(): the opener sees only what website_url() has accepted, never the raw text
// of the profile.
void OrvaPartnersView::open_website(const QString& website) {
    const auto url = partners::website_url(website);
    if (!url) {
        dialogs::warning(this, QStringLiteral("Invalid Website"),
                         QStringLiteral("The partner's website '%1' is not a web address that can be opened.").arg(website));
        return;
    }
    url_opener()(*url);
}

}  // namespace orva::views
