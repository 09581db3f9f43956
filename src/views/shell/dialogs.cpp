/*
 * Sends every message, question and file choice either to a real modal dialog or, while a Recorder
 * exists, to that recorder. Creating a Recorder installs it through a global pointer and
 * destroying it takes it out again, so its scope is the span without dialogs. Messages and
 * questions pass through recorded(), while exec() and the file pickers look at the pointer
 * themselves.
 */
#include "views/shell/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace orva::views::dialogs {
namespace {
// Not owned. The recorder created last is the one in use.
Recorder* g_recorder = nullptr;

bool recorded(Kind kind, const QString& title, const QString& text) {
    if (!g_recorder) return false;
    Shown s{kind, title, text};
    // Stored before the hook runs, so on_show already finds the message in the list. The hook gets
    // the local copy, which stays valid even if it changes that list.
    g_recorder->shown.push_back(s);
    if (g_recorder->on_show) g_recorder->on_show(s);
    return true;
}
}  // namespace

Recorder::Recorder() { g_recorder = this; }
Recorder::~Recorder() {
    // A recorder that a later one has replaced must not uninstall its successor.
    if (g_recorder == this) g_recorder = nullptr;
}

QStringList Recorder::texts() const {
    QStringList out;
    for (const auto& s : shown) out << s.text;
    return out;
}

namespace {
// Texts carry names the user typed, so they are shown as plain text, never read as markup.
int show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}
}  // namespace

void information(QWidget* parent, const QString& title, const QString& text) {
    if (!recorded(Kind::Information, title, text)) show_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}
void warning(QWidget* parent, const QString& title, const QString& text) {
    if (!recorded(Kind::Warning, title, text)) show_box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}
void critical(QWidget* parent, const QString& title, const QString& text) {
    if (!recorded(Kind::Critical, title, text)) show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}
void information_rich(QWidget* parent, const QString& title, const QString& html) {
    if (recorded(Kind::Information, title, html)) return;
    QMessageBox box(QMessageBox::Information, title, html, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::RichText);
    box.exec();
}
bool question(QWidget* parent, const QString& title, const QString& text) {
    // The recorder is read again after on_show has run, so that hook must leave it installed; the
    // same holds for ask().
    if (recorded(Kind::Question, title, text)) return g_recorder->answer_yes;
    return show_box(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button) {
    // With choice unset and answer_yes false the answer is No, whichever buttons were offered.
    if (recorded(Kind::Question, title, text))
        return g_recorder->choice ? *g_recorder->choice : (g_recorder->answer_yes ? QMessageBox::Yes : QMessageBox::No);
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return QMessageBox::StandardButton(box.exec());
}

int exec(QDialog* dialog) {
    // Such a dialog is not added to the shown messages; only on_exec gets to see it.
    if (g_recorder) return g_recorder->on_exec ? g_recorder->on_exec(dialog) : int(QDialog::Rejected);
    return dialog->exec();
}

QString open_file(QWidget* parent, const QString& caption, const QString& filter) {
    if (g_recorder) return g_recorder->open_path;
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}
QString save_file(QWidget* parent, const QString& caption, const QString& suggested_name, const QString& filter) {
    if (g_recorder) {
        g_recorder->save_suggested = suggested_name;
        return g_recorder->save_path;
    }
    return QFileDialog::getSaveFileName(parent, caption, suggested_name, filter);
}

}  // namespace orva::views::dialogs
