// The searchable combo box: typed search, resolution on leaving, the stock tail and the shared model.
#include "support/views/typing.h"
#include "views/catalog/product_form_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using orva::views::MUIComboBox;

namespace {

// A window with the combo box and a second field to leave it for.
struct Form {
    QWidget window;
    MUIComboBox* combo;
    QLineEdit* other;
    explicit Form(const QStringList& rows = {}) {
        auto* v = new QVBoxLayout(&window);
        combo = new MUIComboBox(&window);
        other = new QLineEdit(&window);
        v->addWidget(combo);
        v->addWidget(other);
        for (int i = 0; i < rows.size(); ++i) combo->addItem(rows[i], i + 1);
        orva::testing::show_active(&window);
        other->setFocus(Qt::OtherFocusReason);
    }
    void enter() {
        combo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Types into the field as the user does: replaces what it shows.
    void type(const QString& text) { orva::testing::type_into(combo, text); }
    void leave() { orva::testing::leave_for(other); }
    QStringList popup_rows() const {
        QStringList out;
        auto* m = combo->comp->completionModel();
        for (int i = 0; i < m->rowCount(); ++i) out << m->index(i, 0).data().toString();
        return out;
    }
};

}  // namespace

TEST(MUIComboBox, StartsEditableWithoutInsertingAndWithAContainsCompleter) {
    MUIComboBox box;
    EXPECT_TRUE(box.isEditable());
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(box.completer(), box.comp);
    EXPECT_EQ(box.comp->filterMode(), Qt::MatchContains);
    EXPECT_EQ(box.comp->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(box.comp->completionMode(), QCompleter::PopupCompletion);
    EXPECT_EQ(box.last_valid_index, -1);
    EXPECT_FALSE(box.model_loaded());
}

TEST(MUIComboBox, LeavingResolvesTypedTextEqualThenBeginsThenContains) {
    struct Case {
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"box", "BOX"}, {"bo", "BOX"}, {"dl", "BDL"}, {"  kg  ", "KG"}, {"zz", "KG"}, {"", "KG"},
    };
    for (const auto& c : cases) {
        Form f({"PCS", "BOX", "KG", "BDL"});
        f.combo->setCurrentIndex(2);  // KG is the row last announced
        f.type(c.typed);
        f.leave();
        EXPECT_EQ(f.combo->currentText(), c.expected) << c.typed.toStdString();
        EXPECT_EQ(f.combo->itemText(f.combo->currentIndex()), c.expected) << c.typed.toStdString();
    }
}

TEST(MUIComboBox, LeavingWithTextOfTwoRowsSelectsTheFirst) {
    Form f({"Salt", "Sugar", "sugar "});
    f.combo->setCurrentIndex(2);
    f.type("SUGAR");
    f.leave();
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.combo->currentText(), "Sugar");
}

TEST(MUIComboBox, TypedTextNeverBecomesARow) {
    Form f({"PCS", "BOX"});
    f.type("CRATE");
    QTest::keyClick(f.combo, Qt::Key_Return);
    f.leave();
    EXPECT_EQ(f.combo->count(), 2);
    EXPECT_EQ(f.combo->currentText(), "PCS");
}

TEST(MUIComboBox, TypingFiltersTheCompletionListBySubstringIgnoringCase) {
    Form f({"Parle G Biscuit", "Good Day", "Marie Gold", "Bourbon"});
    f.type("go");
    EXPECT_EQ(f.popup_rows(), QStringList({"Good Day", "Marie Gold"}));
    EXPECT_TRUE(f.combo->comp->popup()->isVisible());
}

TEST(MUIComboBox, AnEmptyListLeavesTheFieldEmpty) {
    Form f;
    f.type("anything");
    f.leave();
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(f.combo->currentText(), "");
}

TEST(MUIComboBox, AfterTheListShrankUnmatchedTextEmptiesTheField) {
    Form f({"A1", "A2", "A3", "A4"});
    f.combo->setCurrentIndex(3);
    {
        // Forms refill their lists with notifications blocked.
        QSignalBlocker block(f.combo);
        f.combo->clear();
        f.combo->addItem("B1", 1);
        f.combo->addItem("B2", 2);
    }
    f.combo->setCurrentIndex(-1);
    f.type("zz");
    f.leave();
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(f.combo->currentText(), "");
}

TEST(MUIComboBox, PickingACompletionSelectsTheFirstRowOfThatText) {
    Form f({"Salt", "Sugar", "Sugar"});
    QSignalSpy changed(f.combo, &QComboBox::currentIndexChanged);
    f.type("sug");
    auto* popup = f.combo->comp->popup();
    ASSERT_TRUE(popup->isVisible());
    // The second "Sugar" of the list is picked.
    const QModelIndex second = f.combo->comp->completionModel()->index(1, 0);
    ASSERT_EQ(second.data().toString(), "Sugar");
    popup->setCurrentIndex(second);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.combo->currentData().toInt(), 2);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toInt(), 1);
    for (const auto& args : changed) EXPECT_NE(args.at(0).toInt(), 2);  // the picked row itself never shows
    // Leaving afterwards keeps the choice, and the closed list does not open again by itself.
    f.leave();
    QTest::qWait(80);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_FALSE(popup->isVisible());
}

TEST(MUIComboBox, TheStockTailIsShownInTheListButNeverKeptInTheField) {
    Form f({"Tea 250g (T250) MRP 120 | Stock: 12 PCS", "Tea 500g (T500) MRP 230 | Stock: 0 PCS"});
    QApplication::processEvents();
    EXPECT_EQ(f.combo->currentText(), "Tea 250g (T250) MRP 120");
    f.type("500");
    EXPECT_EQ(f.popup_rows(), QStringList({"Tea 500g (T500) MRP 230 | Stock: 0 PCS"}));
    auto* popup = f.combo->comp->popup();
    popup->setCurrentIndex(f.combo->comp->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.combo->currentText(), "Tea 500g (T500) MRP 230");
    // Leaving with the short text finds the same row again (it begins with it).
    f.leave();
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.combo->currentText(), "Tea 500g (T500) MRP 230");
    f.combo->setEditText("X | Stock: 5");
    EXPECT_EQ(f.combo->currentText(), "X");
}

TEST(MUIComboBox, FocusFromElsewhereOpensTheFullListAndTheArrowToggles) {
    Form f({"PCS", "BOX", "KG"});
    f.enter();
    QTest::qWait(100);
    auto* popup = f.combo->comp->popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(f.popup_rows().size(), 3);
    f.combo->showPopup();
    EXPECT_FALSE(popup->isVisible());
    f.combo->showPopup();
    EXPECT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::qWait(80);
    EXPECT_FALSE(popup->isVisible());
}

TEST(MUIComboBox, AListWithNothingToChooseNeverPopsUp) {
    // Rows as a form fills them: a text, and whether it carries an id.
    struct Case {
        const char* what;
        std::vector<std::pair<QString, bool>> rows;
        bool pops_up;
    };
    const std::vector<Case> cases = {
        {"no rows", {}, false},
        {"the blank row of a company without customers", {{"", false}}, false},
        {"a placeholder row without an id", {{"Select Supplier...", false}}, false},
        {"blank rows only", {{"", false}, {" ", false}}, false},
        {"the blank row and one customer", {{"", false}, {"Asha Stores", true}}, true},
        {"one entry with its id", {{"KG", true}}, true},
        {"entries without ids", {{"0 (None)", false}, {"5", false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form f;
        for (const auto& [text, with_id] : c.rows) {
            if (with_id) f.combo->addItem(text, 7);
            else f.combo->addItem(text);
        }
        auto* popup = f.combo->comp->popup();
        f.enter();
        QTest::qWait(100);
        EXPECT_EQ(popup->isVisible(), c.pops_up);
        popup->hide();
        f.combo->showPopup();  // the arrow button, F4 or Alt+Down
        EXPECT_EQ(popup->isVisible(), c.pops_up);
        popup->hide();
    }
}

TEST(MUIComboBox, SharedModelIsInstalledAtFirstFocusWithThePendingRow) {
    QStandardItemModel shared;
    shared.appendRow(new QStandardItem(""));
    for (int i = 1; i <= 3; ++i) {
        auto* item = new QStandardItem(QString("Product %1 | Stock: %2").arg(i).arg(i * 10));
        item->setData(qlonglong(100 + i), Qt::UserRole);
        shared.appendRow(item);
    }
    Form f;
    QSignalSpy changed(f.combo, &QComboBox::currentIndexChanged);
    f.combo->setup_lazy_model(&shared);
    EXPECT_NE(f.combo->model(), &shared);
    f.combo->set_pending_selection(102, "Product 2 | Stock: 20");
    // Stand-by: two rows, the saved product shown without its tail, nothing announced.
    EXPECT_EQ(f.combo->count(), 2);
    EXPECT_EQ(f.combo->currentText(), "Product 2");
    EXPECT_EQ(f.combo->currentData().toLongLong(), 102);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(f.combo->last_valid_index, -1);

    f.enter();
    EXPECT_TRUE(f.combo->model_loaded());
    EXPECT_EQ(f.combo->model(), &shared);
    EXPECT_EQ(f.combo->comp->model(), &shared);
    EXPECT_EQ(f.combo->currentIndex(), 2);
    EXPECT_EQ(f.combo->currentText(), "Product 2");
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(shared.rowCount(), 4);  // installed, not copied
}

TEST(MUIComboBox, PendingIdWithoutTextChangesNothingUntilInstalled) {
    QStandardItemModel shared;
    for (int i = 1; i <= 3; ++i) {
        auto* item = new QStandardItem(QString("P%1").arg(i));
        item->setData(qlonglong(i), Qt::UserRole);
        shared.appendRow(item);
    }
    Form f({"own"});
    f.combo->setup_lazy_model(&shared);
    f.combo->set_pending_selection(3, "");
    EXPECT_EQ(f.combo->count(), 1);
    EXPECT_EQ(f.combo->currentText(), "own");
    f.combo->showPopup();
    EXPECT_EQ(f.combo->currentText(), "P3");
    EXPECT_EQ(f.combo->pending_id(), 3);
}

TEST(MUIComboBox, UnmatchedTextInStandByEmptiesTheFieldWhenNothingWasAnnounced) {
    QStandardItemModel shared;
    Form f;
    f.combo->setup_lazy_model(&shared);  // an empty shared list
    f.combo->set_pending_selection(7, "Old product");
    f.combo->setup_lazy_model(nullptr);
    f.combo->set_pending_selection(7, "Old product");
    f.type("zzz");
    f.leave();
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(f.combo->currentText(), "");
}

TEST(MUIComboBox, EventsPassOnToAFormsEventFilter) {
    struct Counter : QObject {
        int keys = 0, focus = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++keys;
            if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) ++focus;
            return false;
        }
    } counter;
    Form f({"PCS"});
    f.combo->installEventFilter(&counter);
    f.type("p");
    f.leave();
    EXPECT_GE(counter.keys, 2);
    EXPECT_GE(counter.focus, 2);
}

TEST(MUIComboBox, DownFromTheBlankRowReachesTheFirstEntryOnTheClosedBoxAndInItsList) {
    // A party list: the blank row that stands for "none", then the parties.
    Form f({QString(), QStringLiteral("Patil Kirana"), QStringLiteral("Shree Stores")});
    f.combo->setCurrentIndex(0);
    f.enter();
    QTest::qWait(80);
    QAbstractItemView* list = f.combo->comp->popup();
    // The list that opened on entering: Down then Enter picks the first party, not the blank row.
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.combo->currentText(), "Patil Kirana");

    // The closed box on the blank row: Down moves to the first party; from a party it moves on by one.
    f.combo->setCurrentIndex(0);
    if (list->isVisible()) list->hide();
    QTest::keyClick(f.combo->line_edit, Qt::Key_Down);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.combo->currentText(), "Patil Kirana");
    if (list->isVisible()) list->hide();
    QTest::keyClick(f.combo->line_edit, Qt::Key_Down);
    EXPECT_EQ(f.combo->currentIndex(), 2);
}

TEST(LazyListComboBox, InAStyledPageItMakesItsListWhenOpenedAndSizesAndStylesAsAPlainBox) {
    // The same entries in a plain combo box and a lazy one, side by side in a page with a style sheet.
    QWidget window;
    window.setStyleSheet(QStringLiteral("* { font-size: 21px; } QComboBox { padding: 6px 9px; }"));
    auto* v = new QVBoxLayout(&window);
    auto* plain = new QComboBox(&window);
    QComboBox* lazy = new orva::views::LazyListComboBox(&window);
    for (QComboBox* box : {plain, lazy}) {
        box->addItems({QStringLiteral("PCS"), QStringLiteral("A BOX OF TWELVE")});
        v->addWidget(box);
    }
    orva::testing::show_active(&window);
    // Styled, polished and shown: the lazy box has made no list, and measures as the plain one does.
    EXPECT_EQ(lazy->findChild<QAbstractItemView*>(), nullptr);
    EXPECT_NE(plain->findChild<QAbstractItemView*>(), nullptr);
    EXPECT_EQ(lazy->font(), plain->font());
    EXPECT_EQ(lazy->sizeHint(), plain->sizeHint());
    EXPECT_EQ(lazy->minimumSizeHint(), plain->minimumSizeHint());
    EXPECT_EQ(lazy->geometry().size(), plain->geometry().size());
    // Restyled once shown, still without a list, it measures afresh as the plain box does.
    window.setStyleSheet(QStringLiteral("* { font-size: 27px; } QComboBox { padding: 6px 9px; }"));
    QApplication::processEvents();
    EXPECT_EQ(lazy->font(), plain->font());
    EXPECT_EQ(lazy->sizeHint(), plain->sizeHint());
    // Opened, its list is made with the page's font and lists the entries.
    lazy->showPopup();
    QAbstractItemView* list = lazy->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    EXPECT_EQ(list->font(), plain->view()->font());
    EXPECT_EQ(list->model()->rowCount(), 2);
    lazy->hidePopup();
}
