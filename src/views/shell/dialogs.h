// The one seam through which pages ask the user: message boxes, questions and file pickers.
// Tests install answers so no test ever waits on a modal dialog.
#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class QDialog;

namespace orva::views::dialogs {

enum class Kind { Information, Warning, Critical, Question };

struct Shown {
    Kind kind;
    QString title;
    QString text;
};

// Shows a message box with an OK button.
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
// An information box whose text is rich text: every stored or remote text in it must come escaped.
void information_rich(QWidget* parent, const QString& title, const QString& html);
// Asks a Yes/No question; true for Yes.
bool question(QWidget* parent, const QString& title, const QString& text);
// Asks with the given buttons (Yes, No and Cancel, say); the button pressed.
QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button);

// File pickers; an empty text when the user cancels.
QString open_file(QWidget* parent, const QString& caption, const QString& filter);
QString save_file(QWidget* parent, const QString& caption, const QString& suggested_name, const QString& filter);

// Runs a page's own modal dialog and returns its result code (QDialog::Accepted or Rejected).
int exec(QDialog* dialog);

// ---- test seam
// While a recorder is installed no dialog opens: every message is recorded, questions get
// `answer_yes`, file pickers return the given paths.
struct Recorder {
    Recorder();
    ~Recorder();
    std::vector<Shown> shown;
    bool answer_yes = true;
    // The answer of ask(); unset, it answers Yes or No by answer_yes.
    std::optional<QMessageBox::StandardButton> choice;
    QString open_path;
    QString save_path;
    // The file name the last save picker proposed.
    QString save_suggested;
    // The texts shown so far, in order.
    QStringList texts() const;
    // Any dialog may run a hook when it would open (a test can change state there).
    std::function<void(const Shown&)> on_show;
    // Stands in for a page's own modal dialog: fill its fields and return its result. Without it,
    // such dialogs are rejected at once.
    std::function<int(QDialog*)> on_exec;
};

}  // namespace orva::views::dialogs
