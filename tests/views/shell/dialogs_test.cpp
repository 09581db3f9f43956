/*
 * Checks the dialog helpers in both ways they can run. The first test opens a real modal box and
 * reads it from a timer; the second puts a Recorder in place, which gives the preset answer and
 * keeps the texts in call order.
 */
#include "views/shell/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orva::views;

// A typed name such as "<b>Tea</b>" must appear as typed, not as markup.
TEST(Dialogs, MessagesShowTypedNamesAsPlainText) {
    Qt::TextFormat seen = Qt::AutoText;
    QString shown;
    // Set before the call because warning() blocks: the timer fires inside the box's own event
    // loop, and accept() lets the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = box->textFormat();
        shown = box->text();
        box->accept();
    });
    dialogs::warning(nullptr, "Cannot Delete", "<b>Tea</b> is in use.");
    EXPECT_EQ(seen, Qt::PlainText);
    EXPECT_EQ(shown, "<b>Tea</b> is in use.");
}

TEST(Dialogs, TheRecorderAnswersWithoutOpeningAnything) {
    dialogs::Recorder rec;
    rec.answer_yes = false;
    EXPECT_FALSE(dialogs::question(nullptr, "Delete", "Delete it?"));
    dialogs::information(nullptr, "Saved", "Done.");
    EXPECT_EQ(rec.texts(), QStringList({"Delete it?", "Done."}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
