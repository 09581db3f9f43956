// What the keyboard does to a form a user is filling in: a single-letter shortcut leaves a form with
// typed changes alone and works as ever on a clean form, a list or the dashboard; and the captions
// that Qt reads for a shortcut mark show their "&".
#include "support/temp_db.h"
#include "support/views/typing.h"
#include "views/admin/billing_features_tab.h"
#include "views/admin/company_info_tab.h"
#include "views/admin/settings_view.h"
#include "views/admin/tax_compliance_tab.h"
#include "views/admin/users_view.h"
#include "views/parties/customer_form_view.h"
#include "views/shell/captions.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/shortcuts_sidebar_view.h"
#include "views/shell/workspace_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

class UnsavedChanges : public orva::testing::DbTest {
protected:
    void SetUp() override {
        seeded = orva::testing::seed_company(QStringLiteral("ravi"), QStringLiteral("Ravi & Sons"));
        w = std::make_unique<WorkspaceView>();
        w->resize(1200, 750);
        w->set_user(seeded.owner);
        orva::testing::show_active(w.get());
    }
    // A key typed while `focus` holds the focus, as the user types it.
    void type_key(QWidget* focus, char key) {
        focus->setFocus();
        QTest::keyClick(focus, key);
    }
    orva::testing::SeededCompany seeded;
    std::unique_ptr<WorkspaceView> w;
};

}  // namespace

TEST_F(UnsavedChanges, ALetterLeavesATypedCustomerFormAndWorksOnACleanOne) {
    // Clean: the key opens its page, also from a radio button of the form.
    w->show_add_customer();
    QTest::qWait(10);
    type_key(w->customer_form_view->dr_radio, 'i');
    EXPECT_EQ(w->current_index(), Page::Invoices);

    // Typed name and phone, "Dr" ticked, focus on the radio button: "i" does nothing, nothing is lost.
    w->show_add_customer();
    QTest::qWait(10);
    w->customer_form_view->name_input->setText(QStringLiteral("Patil Kirana"));
    w->customer_form_view->phone_input->setText(QStringLiteral("9876543210"));
    w->customer_form_view->cr_radio->setChecked(true);
    w->customer_form_view->dr_radio->setChecked(true);
    for (char key : {'i', 'n', 'd', 's'}) type_key(w->customer_form_view->dr_radio, key);
    EXPECT_EQ(w->current_index(), Page::CustomerForm);
    EXPECT_EQ(w->customer_form_view->name_input->text(), "Patil Kirana");
    // The sidebar key is no page switch and still works.
    type_key(w->customer_form_view->dr_radio, '?');
    EXPECT_TRUE(w->shortcuts_sidebar->_expanded);

    // Put back as it was loaded, the form is clean again.
    w->customer_form_view->name_input->clear();
    w->customer_form_view->phone_input->clear();
    type_key(w->customer_form_view->dr_radio, 'i');
    EXPECT_EQ(w->current_index(), Page::Invoices);

    // On a list the keys work whatever its search box holds.
    w->on_menu_item_triggered(Page::Customers);
    type_key(w->page(Page::Customers), 'm');
    EXPECT_EQ(w->current_index(), Page::Products);
}

TEST_F(UnsavedChanges, ALetterLeavesASettingsTabWithAChangedCheckBox) {
    w->on_menu_item_triggered(Page::Settings);
    QTest::qWait(10);
    SettingsView* settings = w->settings_view;
    // Clean: the key works from a check box of the tab.
    QCheckBox* box = settings->billing_tab->switches.front();
    settings->switch_tab(1);
    type_key(box, 's');
    EXPECT_EQ(w->current_index(), Page::SalesOrders);

    w->on_menu_item_triggered(Page::Settings);
    QTest::qWait(10);
    settings->switch_tab(0);
    settings->company_tab->inputs.at("bank_ifsc")->setText(QStringLiteral("SBIN0001234"));
    settings->switch_tab(1);
    box->click();
    type_key(box, 's');
    EXPECT_EQ(w->current_index(), Page::Settings);
    EXPECT_EQ(settings->company_tab->inputs.at("bank_ifsc")->text(), "SBIN0001234");

    // Saved, the tab is clean and the key works again.
    dialogs::Recorder rec;
    box->click();  // back as loaded
    settings->switch_tab(0);
    QTest::mouseClick(settings->company_tab->save_btn, Qt::LeftButton);
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().title, "Saved") << rec.shown.back().text.toStdString();
    type_key(settings->company_tab->save_btn, 's');
    EXPECT_EQ(w->current_index(), Page::SalesOrders);
}

TEST_F(UnsavedChanges, CaptionsThatQtReadsForAShortcutMarkShowTheirAmpersand) {
    EXPECT_EQ(caption(QStringLiteral("Billing & Features")), "Billing && Features");
    EXPECT_EQ(caption(QStringLiteral("P&L && more")), "P&&L &&&& more");
    EXPECT_EQ(caption(QString()), QString());

    w->on_menu_item_triggered(Page::Settings);
    SettingsView* settings = w->settings_view;
    // What a user reads: Qt drops a lone "&" and shows "&&" as one.
    const auto shown = [](const QString& text) { return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")); };
    QStringList tabs;
    for (QPushButton* b : settings->tab_buttons) tabs << shown(b->text());
    EXPECT_EQ(tabs, QStringList({"Company Info", "Billing & Features", "Tax & Compliance", "Print & Layout", "Prefixes & Sequences",
                                 "Orva Connect", "Database Location"}));
    for (QPushButton* b : settings->tab_buttons) EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << b->text().toStdString();
    EXPECT_EQ(shown(settings->tax_tab->tcs_notes_check->text()), "Enable TCS on Credit & Debit Notes");
    EXPECT_EQ(shown(settings->billing_tab->switches.back()->text()), "Enable Product Batch System (Batch No, Mfg & Expiry Dates)");
    EXPECT_EQ(shown(settings->billing_tab->save_btn->text()), "Save Billing & Features");

    // A message box shows its text as written: its "&" stays single.
    dialogs::Recorder rec;
    QTest::mouseClick(settings->tax_tab->save_btn, Qt::LeftButton);
    ASSERT_FALSE(rec.shown.empty());
    EXPECT_EQ(rec.shown.back().text, "Tax & Compliance settings saved.");
}

TEST_F(UnsavedChanges, CompanyInfoTabFollowsTheFieldsAsLaidOut) {
    w->on_menu_item_triggered(Page::Settings);
    CompanyInfoTab* tab = w->settings_view->company_tab;
    const auto in = [&](const char* f) -> QWidget* { return tab->inputs.at(QString::fromLatin1(f)); };
    const std::vector<QWidget*> order = {in("name"),     in("tagline"), in("address"),      in("city"),      tab->state_combo,
                                         in("country"),  in("pin_code"), in("phone"),       in("mobile"),    in("email"),
                                         in("website"),  in("gstin"),   in("pan"),          in("bank_name"), in("bank_account"),
                                         in("bank_ifsc"), tab->upload_logo_btn, tab->remove_logo_btn, tab->save_btn};
    order.front()->setFocus();
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // A combo box's own edit field stands for the box.
        if (now && now->parentWidget() == order[i]) now = order[i];
        EXPECT_EQ(now, order[i]) << "after field " << i - 1;
        order[i]->setFocus();
    }
}

TEST_F(UnsavedChanges, ALetterTypedInTheUserDialogStaysInTheDialog) {
    w->on_menu_item_triggered(Page::Users);
    UserDialog dialog(std::nullopt, seeded.company_id, *seeded.owner.id, w.get());
    dialog.show();
    dialog.username_input->setText(QStringLiteral("clerk"));
    dialog.salesman_check->click();
    type_key(dialog.salesman_check, 'i');
    EXPECT_EQ(w->current_index(), Page::Users);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.username_input->text(), "clerk");
}

TEST_F(UnsavedChanges, OnlyTheMenuButtonUnderThePointerStaysLitWhenAMenuCloses) {
    QList<QToolButton*> buttons;
    for (QToolButton* b : w->findChildren<QToolButton*>(QStringLiteral("nav_tool_btn")))
        if (b->menu()) buttons << b;
    ASSERT_GE(buttons.size(), 3);
    // The pointer went from one menu to the next while the first was open; it now rests on the third.
    QCursor::setPos(buttons[2]->mapToGlobal(buttons[2]->rect().center()));
    for (QToolButton* b : buttons) b->setAttribute(Qt::WA_UnderMouse, true);
    buttons[0]->menu()->popup(buttons[0]->mapToGlobal(QPoint(0, buttons[0]->height())));
    QApplication::processEvents();
    buttons[0]->menu()->hide();
    QApplication::processEvents();
    QStringList lit;
    for (QToolButton* b : buttons)
        if (b->testAttribute(Qt::WA_UnderMouse)) lit << b->text().trimmed();
    EXPECT_EQ(lit, QStringList{buttons[2]->text().trimmed()});
}
