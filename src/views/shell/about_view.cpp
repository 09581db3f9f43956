/*
 * Builds a page of fixed content once, in the constructor: a scroll area holding a band across the
 * top and, below it, a column of cards. The add_ helpers each build one block and append it to the
 * body layout they are given, so the order of their calls is the order on screen. Two of the cards
 * are filled from the lists of release_notes() and key_features(), which are static and can be
 * read without a page. Qt parents own the widgets, so the page keeps no pointer to them and needs
 * no destructor.
 */
#include "views/shell/about_view.h"

#include "views/shell/icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orva::views {

// The list is built on the first call and kept for the rest of the run, so the returned reference
// stays valid. The two halves of a pair follow different rules: the title is already rich text, so
// an ampersand in it must be written as an HTML entity, while the text is plain and
// add_updates_card escapes it. An entity written in the text would therefore show up literally.
// The version in a title is typed by hand and does not follow VERSION, so a release has to touch
// both.
const std::vector<std::pair<QString, QString>>& AboutView::release_notes() {
    static const std::vector<std::pair<QString, QString>> notes = {
        {"Product Batch System (v1.6.0)",
         "Purchase and sales invoices carry the batch number, manufacture and expiry dates and the batch MRP; a batch "
         "picker shows each batch's live stock, rate and warehouse beside the general stock."},
        {"FEFO/FIFO Auto-Allocation (v1.6.0)",
         "Converting a sales order to an invoice picks the batch and warehouse of every line, earliest expiry first and "
         "the oldest purchase on ties, and splits a line over several batches when one is not enough."},
        {"Default Warehouse (v1.6.0)",
         "Every company gets a default warehouse at sign-up, used whenever warehouses are switched off or a line names none."},
        {"User Activity Audit Log (v1.5.0)",
         "Sign-ins, sign-outs and every change of a record are logged, with a filterable log viewer and a workbook export."},
        {"Orva Force Salesman Portal &amp; Orders (v1.4.0)",
         "The salesman app receives product catalogues and customer beats through the cloud, and the orders salesmen "
         "take are previewed and downloaded as sales orders."},
        {"Geographic Beat Routing (v1.4.0)", "Zones, areas and beats organise customers and salesman territories."},
        {"Google Drive Integration (v1.4.0)",
         "The database file is backed up to and restored from Google Drive, authorised from the backup settings."},
        {"Incremental Cloud Sync (v1.4.0)",
         "Only new or changed customers and products are uploaded, and single rows can be sent from their action buttons."},
        {"User Management &amp; Role-Based Access Control (v1.3.0)",
         "Users with roles and per-module rights (View, Create, Edit, Delete, Print, Import, Export, Download, Upload), "
         "with select-all controls in the roles grid."},
        {"Report Permission Gating (v1.3.0)",
         "All 13 report pages honour the export right and disable their Export button without it."},
        {"Keyboard Shortcuts Sidebar (v1.3.0)",
         "Press \"?\" or the keyboard icon in the navigation bar to open the shortcuts panel."},
        {"Live Navbar Clock (v1.3.0)", "The date and time in the navigation bar tick every second."},
        {"Warehouse Tracking (v1.2.0)",
         "Stock is kept in several warehouses, with a warehouse filter on the stock position report."},
        {"Orva Partners Network (v1.1.0)",
         "Discover cloud-registered partner companies, search them and copy their codes in one click."},
    };
    return notes;
}

// Each icon name needs its "fa5s." prefix and has to be known to fa_icon; an unknown one gives an
// empty icon, and the cell then shows its text beside a blank space. The texts go into labels
// without a buddy, so a single ampersand appears as written and needs neither doubling nor
// escaping.
const std::vector<std::pair<QString, QString>>& AboutView::key_features() {
    static const std::vector<std::pair<QString, QString>> features = {
        {"fa5s.file-invoice-dollar", "Fast GST-compliant billing and invoicing"},
        {"fa5s.tags", "Dynamic Scheme and Discount management (with cloud sync)"},
        {"fa5s.boxes", "Inventory & multi-warehouse tracking"},
        {"fa5s.barcode", "Batch, Mfg/Expiry tracking with FEFO/FIFO allocation"},
        {"fa5s.users", "Customer and supplier management"},
        {"fa5s.chart-bar", "Purchase and sales management"},
        {"fa5s.book", "Accounting and ledger management"},
        {"fa5s.edit", "Credit Note and Debit Note management"},
        {"fa5s.chart-line", "Business analytics & stock reporting"},
        {"fa5s.building", "Multi-company and multi-branch support (via Orva Network)"},
        {"fa5s.cloud", "Secure cloud synchronization and data backup"},
        {"fa5s.bolt", "Offline-first performance with online synchronization"},
        {"fa5s.user-shield", "Multi-user role-based access control (RBAC)"},
        {"fa5s.keyboard", "Keyboard shortcuts sidebar for rapid navigation"},
        {"fa5s.lock", "Per-module permission gating on all actions & reports"},
    };
    return features;
}

namespace {

// The line is a frame one pixel high that shows only its background. Without "border: none" a
// border from an outer style sheet could take up that single pixel. The colour is pasted into the
// style sheet as text, so it may also carry an alpha value, as add_statements_row uses it.
QFrame* divider(const QString& color, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(color));
    return line;
}

// The width stays 22 whatever the size of the icon, so texts beside icons start at the same place.
// The callers ask for 16 and 22 pixels; a larger icon would be cut off at the sides.
QLabel* icon_label(const QString& icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedWidth(22);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(fa_icon(icon, color).pixmap(size, size));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// Rich text is forced and not left to Qt's guess, so the text is read as markup even when it holds
// no tag. A caller must escape any text that is not meant as markup before passing it in.
QLabel* wrapped(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(style);
    return label;
}

// A `card` frame opened by a section header and a divider.
QVBoxLayout* section_card(const QString& title, int spacing, QVBoxLayout* body, QWidget* parent) {
    // The card is added to the body here, but it is the card's inner layout that is returned, so
    // the caller appends its content below the divider. Widgets that a caller created with another
    // parent move to the card when they are added to that layout.
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(spacing);
    auto* header = new QLabel(title, card);
    header->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #1a237e; background: transparent;"));
    layout->addWidget(header);
    layout->addWidget(divider(QStringLiteral("#c5cae9"), card));
    body->addWidget(card);
    return layout;
}

// The band across the top: the logo, the name and version, the tagline and the maker.
QFrame* hero_band(QWidget* parent) {
    auto* hero = new QFrame(parent);
    // The height is fixed, so the band keeps its size while the cards below grow with their text.
    hero->setFixedHeight(220);
    hero->setObjectName(QStringLiteral("about_hero"));
    // The rule names the object so that the gradient stays on the band. A bare QFrame rule would
    // reach the labels inside as well, since QLabel derives from QFrame.
    hero->setStyleSheet(QStringLiteral("QFrame#about_hero { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                       " stop:0 #0d1b2a, stop:0.5 #1a237e, stop:1 #283593); }"));
    auto* hero_row = new QHBoxLayout(hero);
    hero_row->setContentsMargins(50, 30, 50, 30);
    hero_row->setSpacing(30);
    auto* logo = new QLabel(hero);
    logo->setObjectName(QStringLiteral("about_logo"));
    logo->setFixedSize(110, 110);
    logo->setAlignment(Qt::AlignCenter);
    // A radius of 55 is half of the 110 pixel side, which turns the square label into a circle.
    // Changing the size means changing the radius with it.
    logo->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.08); border-radius: 55px;"
                                       " border: 2px solid rgba(255,255,255,0.2);"));
    // The picture is read from the folder of the executable, not from the built-in resources. When
    // the file is absent or unreadable the pixmap is null and the circle simply stays empty.
    const QPixmap icon(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icon.png")));
    // Inside the 2 pixel border the circle's label is 106 pixels wide, so a square logo of 90
    // keeps 8 pixels free on each side. A logo that is not square keeps its proportions and fits
    // within the 90.
    if (!icon.isNull()) logo->setPixmap(icon.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    hero_row->addWidget(logo);
    auto* title_col = new QVBoxLayout;
    title_col->setSpacing(6);
    // This stretch and the equal one at the end of the column share the spare height, which
    // centres the texts beside the logo.
    title_col->addStretch(1);
    // The version sits in a span of its own so that it can be smaller and lighter than the name
    // within one label; the outer style sheet sets only the look of the name.
    auto* title = new QLabel(QStringLiteral("Orva System <span style='font-size: 16px; color: #cbd5e1; font-weight: normal;'>%1</span>")
                                 .arg(AboutView::VERSION),
                             hero);
    title->setTextFormat(Qt::RichText);
    title->setStyleSheet(QStringLiteral("font-size: 38px; font-weight: bold; color: white; background: transparent;"));
    title_col->addWidget(title);
    auto* tagline = new QLabel(QStringLiteral("Smart Billing. Smarter Business."), hero);
    tagline->setStyleSheet(QStringLiteral("font-size: 15px; font-style: italic; color: rgba(255,255,255,0.75); background: transparent;"));
    title_col->addWidget(tagline);
    title_col->addSpacing(4);
    auto* maker_line = new QLabel(QStringLiteral("Developed by  Dravik Corp"), hero);
    maker_line->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,0.55); background: transparent;"));
    title_col->addWidget(maker_line);
    title_col->addStretch(1);
    hero_row->addLayout(title_col, 1);
    return hero;
}

void add_about_card(QVBoxLayout* body, QWidget* body_widget) {
    auto* about = section_card(QStringLiteral("About Orva System"), 12, body, body_widget);
    // The text is markup written here in full, with its own bold and line break tags, so it is
    // passed on without escaping.
    about->addWidget(wrapped(
        QStringLiteral(
            "<b>Orva System</b> is a next-generation billing and business management software developed by <b>Dravik "
            "Corp</b>. Designed for modern businesses, Orva helps retailers, wholesalers, distributors, and enterprises "
            "streamline their daily operations with fast, reliable, and easy-to-use tools.<br><br>Built with performance "
            "and simplicity in mind, Orva enables businesses to create invoices in seconds, manage inventory, track "
            "purchases and sales, maintain customer and supplier records, handle accounting, and generate powerful "
            "business reports\u2014all from a single platform.<br><br>Whether you're running a small retail store or a "
            "growing enterprise, Orva is built to scale with your business, delivering the speed, stability, and "
            "flexibility needed to improve productivity and support long-term growth."),
        QStringLiteral("font-size: 13px; color: #333; line-height: 1.7; background: transparent;"), body_widget));
}

void add_updates_card(QVBoxLayout* body, QWidget* body_widget) {
    auto* updates = section_card(QStringLiteral("Recent Updates"), 12, body, body_widget);
    QStringList lines;
    // Only the text is escaped, because the titles are rich text already and a second escaping
    // would show their entities as letters. Both values go into one arg() call, which fills the
    // places in a single pass, so a "%1" inside a title would not be replaced by accident.
    for (const auto& [note_title, text] : AboutView::release_notes())
        lines << QStringLiteral("\u2022 <b>%1</b>: %2").arg(note_title, text.toHtmlEscaped());
    // All notes share one label, separated by line breaks, so the text wraps as a whole and the
    // object name below finds every note at once.
    auto* notes = wrapped(lines.join(QStringLiteral("<br>")),
                          QStringLiteral("font-size: 12px; color: #333; line-height: 1.6; background: transparent;"), body_widget);
    notes->setObjectName(QStringLiteral("release_notes"));
    updates->addWidget(notes);
}

// The key features, two columns filled row by row.
void add_features_card(QVBoxLayout* body, QWidget* body_widget) {
    auto* features = section_card(QStringLiteral("Key Features"), 14, body, body_widget);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // The running number gives the cell its place: k / 2 is the row and k % 2 the column. Feature
    // 5 has k = 4 and lands in row 2, column 0. With 15 features the last has k = 14 and stands
    // alone on the left of row 7.
    int k = 0;
    for (const auto& [icon_name, text] : AboutView::key_features()) {
        auto* cell = new QFrame(body_widget);
        cell->setObjectName(QStringLiteral("card"));
        // Equal heights keep the rows even, but they also limit the text: after the margins of 8
        // above and below, 38 pixels are left for the wrapped label.
        cell->setFixedHeight(54);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(10);
        row->addWidget(icon_label(icon_name, QColor(0x25, 0x63, 0xeb), 16, cell));
        auto* label = new QLabel(text, cell);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-size: 12px; color: #212529; background: transparent;"));
        row->addWidget(label, 1);
        grid->addWidget(cell, k / 2, k % 2);
        ++k;
    }
    // The grid has no parent widget until this call, so the cells are created under the body
    // widget and move to the card here.
    features->addLayout(grid);
}

// The vision and the mission, side by side.
void add_statements_row(QVBoxLayout* body, QWidget* body_widget) {
    auto* vm_row = new QHBoxLayout;
    vm_row->setSpacing(14);
    // The texts are plain character arrays decoded as Latin-1 below, which suits the ASCII they
    // hold now. A character outside Latin-1, such as a long dash, would come out garbled and needs
    // a QString instead.
    struct Statement {
        const char* title;
        const char* icon;
        QColor color;
        const char* text;
    };
    const Statement statements[] = {
        {"Our Vision", "fa5s.eye", QColor(0x1a, 0x23, 0x7e),
         "To empower businesses with intelligent, reliable, and innovative software that simplifies operations, "
         "accelerates growth, and enables smarter decision-making."},
        {"Our Mission", "fa5s.rocket", QColor(0xb7, 0x1c, 0x1c),
         "To build world-class business software that combines powerful functionality with an intuitive user experience, "
         "making enterprise-grade technology accessible to businesses of every size."},
    };
    for (const Statement& st : statements) {
        auto* card = new QFrame(body_widget);
        card->setObjectName(QStringLiteral("card"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(22, 18, 22, 18);
        layout->setSpacing(10);
        auto* head = new QHBoxLayout;
        head->addWidget(icon_label(QString::fromLatin1(st.icon), st.color, 22, card));
        auto* head_title = new QLabel(QString::fromLatin1(st.title), card);
        // The heading takes the colour of its statement; name() writes it as "#1a237e" for the
        // first one and "#b71c1c" for the second.
        head_title->setStyleSheet(
            QStringLiteral("font-size: 14px; font-weight: bold; color: %1; background: transparent;").arg(st.color.name()));
        head->addWidget(head_title, 1);
        layout->addLayout(head);
        // The divider uses the same colour at an alpha of 0x55, which is 85 of 255 or a third. The
        // name has to be asked for as HexArgb, giving "#551a237e" for the first statement; the
        // default form leaves the alpha out and the line would be drawn solid.
        QColor faded = st.color;
        faded.setAlpha(0x55);
        layout->addWidget(divider(faded.name(QColor::HexArgb), card));
        layout->addWidget(wrapped(QString::fromLatin1(st.text),
                                  QStringLiteral("font-size: 12px; color: #444; line-height: 1.6; background: transparent;"), card));
        // Equal stretch factors give both cards the same share of the width, even though their
        // texts differ in length.
        vm_row->addWidget(card, 1);
    }
    body->addLayout(vm_row);
}

// The maker's card and the closing line. No web address is shown: none is known for the maker.
void add_maker_card(QVBoxLayout* body, QWidget* body_widget) {
    auto* maker = new QFrame(body_widget);
    maker->setObjectName(QStringLiteral("card"));
    // This card sets its own look through its object name, so the gradient and the border do not
    // spread to the labels inside, which carry other names or none.
    maker->setStyleSheet(QStringLiteral("QFrame#card { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e8eaf6,"
                                        " stop:1 #fafafa); border: 1px solid #c5cae9; }"));
    auto* maker_layout = new QVBoxLayout(maker);
    maker_layout->setContentsMargins(24, 20, 24, 20);
    maker_layout->setSpacing(10);
    auto* maker_name = new QLabel(QStringLiteral("Dravik Corp"), maker);
    maker_name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #1a237e; background: transparent; border: none;"));
    maker_layout->addWidget(maker_name);
    maker_layout->addWidget(divider(QStringLiteral("#c5cae9"), maker));
    maker_layout->addWidget(wrapped(
        QStringLiteral("Dravik Corp is an enterprise software company focused on building innovative digital solutions that "
                       "help businesses automate operations, improve efficiency, and accelerate growth. Its flagship "
                       "platform, <b>Brevanto ERP Suite</b>, delivers comprehensive business management solutions for "
                       "organizations of all sizes."),
        QStringLiteral("font-size: 12px; color: #444; background: transparent; border: none;"), maker));
    body->addWidget(maker);
    // The closing line is added straight to the body and not to a card, so it stands on the page
    // background.
    auto* closing = new QLabel(QStringLiteral("Orva System  \u2014  Smart Billing. Smarter Business."), body_widget);
    closing->setAlignment(Qt::AlignCenter);
    closing->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #888; padding: 12px; background: transparent;"));
    body->addWidget(closing);
}

}  // namespace

AboutView::AboutView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content has to follow the width of the viewport, because the horizontal scroll bar is
    // switched off: the wrapped labels then break their lines to fit, and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* page = new QVBoxLayout(content);
    // The page itself has no margins, so the band reaches both edges. The body brings its own, and
    // its 50 pixels at the sides match those inside the band, which lines up the cards with the
    // logo.
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(hero_band(content));

    auto* body_widget = new QWidget(content);
    auto* body = new QVBoxLayout(body_widget);
    body->setContentsMargins(50, 32, 50, 40);
    body->setSpacing(28);
    page->addWidget(body_widget);
    add_about_card(body, body_widget);
    add_updates_card(body, body_widget);
    add_features_card(body, body_widget);
    add_statements_row(body, body_widget);
    add_maker_card(body, body_widget);

    // The content is handed over last, when its layout is in place, as QScrollArea expects of the
    // widget it is given. The scroll area owns it from here on.
    scroll->setWidget(content);
}

}  // namespace orva::views
