// The date fields: a date typed in the field's display format is taken as typed, whether the field was
// entered by Tab or by a click that opened its calendar, and the calendar shows a whole, readable month
// inside the screen.
#include "support/views/layout_check.h"
#include "support/views/typing.h"
#include "views/widgets/clickable_date_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using orva::views::ClickableDateEdit;

namespace {

struct DateForm {
    QWidget window;
    QLineEdit* before;
    QDateEdit* field;
    explicit DateForm(bool clickable) {
        orva::testing::apply_program_style(&window);
        auto* v = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        field = clickable ? new ClickableDateEdit(&window) : new QDateEdit(&window);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        field->setDate(QDate(2026, 12, 27));
        v->addWidget(before);
        v->addWidget(field);
        window.resize(400, 120);
        orva::testing::show_active(&window);
    }
    QCalendarWidget* calendar() const { return field->calendarWidget(); }
    bool calendar_open() const { return calendar() && calendar()->isVisible(); }
    // The key goes where the keyboard focus is, as it does for a user.
    void type(const QString& text) {
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            if (calendar_open()) target = calendar()->findChild<QTableView*>();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
        }
    }
};

}  // namespace

TEST(DateField, ADateTypedInTheDisplayFormatIsTakenAsTyped) {
    for (const bool clickable : {false, true}) {
        for (const bool by_click : {false, true}) {
            SCOPED_TRACE(std::string(clickable ? "clickable" : "plain") + (by_click ? ", clicked" : ", tabbed"));
            DateForm f(clickable);
            if (by_click) {
                QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(12, f.field->height() / 2));
            } else {
                f.before->setFocus();
                QTest::keyClick(f.before, Qt::Key_Tab);
            }
            QApplication::processEvents();
            f.type(QStringLiteral("30-11-2027"));
            QApplication::processEvents();
            if (f.calendar_open()) QTest::keyClick(f.calendar()->findChild<QTableView*>(), Qt::Key_Escape);
            QTest::keyClick(f.field, Qt::Key_Tab);
            EXPECT_EQ(f.field->date(), QDate(2027, 11, 30)) << f.field->text().toStdString();
        }
    }
}

TEST(DateField, TheCalendarShowsAWholeReadableMonthInsideTheScreen) {
    DateForm f(true);
    // At the lower right corner of the screen, where a pop-up below the field would not fit.
    const QRect screen = f.window.screen()->availableGeometry();
    f.window.move(screen.right() - f.window.width(), screen.bottom() - f.window.height());
    QTest::qWait(20);
    static_cast<ClickableDateEdit*>(f.field)->open_calendar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.calendar_open(); }, 2000));
    QWidget* popup = f.calendar()->window();
    EXPECT_TRUE(screen.contains(popup->frameGeometry())) << "the calendar leaves the screen";

    auto* grid = f.calendar()->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    // Every day of December and the weekday header read whole: each cell is as wide as its text needs.
    QStringList cut;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QModelIndex i = grid->model()->index(r, c);
            const QString text = i.data().toString();
            if (text.isEmpty()) continue;
            const int need = grid->fontMetrics().horizontalAdvance(text);
            const QRect cell = grid->visualRect(i);
            if (cell.width() < need || !grid->viewport()->rect().contains(cell)) cut << text;
        }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(' ').toStdString();
    const QStringList header = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList first_row;
    for (int c = 0; c < grid->model()->columnCount(); ++c) first_row << grid->model()->index(0, c).data().toString();
    for (const QString& day : header) EXPECT_TRUE(first_row.contains(day)) << first_row.join(' ').toStdString();
    // The figures are drawn: the grid's cells give room for two digits plus their padding.
    const QModelIndex day31 = [&] {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(r, c).data().toString() == "31") return grid->model()->index(r, c);
        return QModelIndex();
    }();
    ASSERT_TRUE(day31.isValid());
    EXPECT_GE(grid->visualRect(day31).width(), grid->sizeHintForIndex(day31).width());
}
