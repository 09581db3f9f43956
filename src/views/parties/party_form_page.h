// The page both party forms are: the partner lookup card, basic information, the address with the
// state and its code, tax details with the signed opening balance, the error line and the buttons.
// The customer form adds its type and beat; the supplier form is this page with its own texts.
#pragma once
#include "core/db/models.h"
#include "core/parties/party_form.h"

#include <QFutureWatcher>
#include <QWidget>
#include <optional>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QVBoxLayout;

namespace orva::views {

// An editable combo box that never inserts what is typed, with a completer over `texts` that
// matches anywhere and ignores case.
void attach_contains_completer(QComboBox* combo, const QStringList& texts);

// The entry an editable combo box stands on: the current one while the field shows its text, else the
// first entry whose text equals the typed text exactly; -1 for none.
int chosen_index(const QComboBox* combo);

class PartyFormPage : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString add_title;
        QString edit_title;
        QString name_placeholder;
        QString lookup_note;
        QString dr_tip;
        QString cr_tip;
        QString name_required;
        parties::Side usual = parties::Side::Dr;
    };

    qint64 company_id = 1;
    std::optional<qint64> current_id;
    // The signed-in user: saves are checked against his rights and named in the audit trail.
    std::optional<User> current_user;

    void clear_form();
    // The partner lookup: runs off the interface thread; the form's inputs wait for it. An answer that
    // arrives after a reload or after the page was left is dropped.
    void _fetch_from_orva();
    void _set_state(const QString& name);
    bool lookup_running() const { return lookup_.isRunning(); }

    QPushButton* back_btn = nullptr;
    QLabel* title_label = nullptr;
    QLineEdit* code_input = nullptr;
    QPushButton* fetch_btn = nullptr;
    QLabel* status_label = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QLineEdit* email_input = nullptr;
    QTextEdit* address_input = nullptr;
    QLineEdit* city_input = nullptr;
    QLineEdit* pin_input = nullptr;
    QLineEdit* country_input = nullptr;
    QComboBox* state_combo = nullptr;
    QLineEdit* state_code_input = nullptr;
    QLineEdit* gstin_input = nullptr;
    QLineEdit* pan_input = nullptr;
    QRadioButton* dr_radio = nullptr;
    QRadioButton* cr_radio = nullptr;
    QLineEdit* amount_input = nullptr;
    QLabel* error_label = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* save_btn = nullptr;

signals:
    void save_success();
    void cancelled();
    // The lookup's answer was shown (or dropped); tests wait on it.
    void lookup_done();

protected:
    PartyFormPage(Texts texts, QWidget* parent);

    // The first steps of every load: company, cleared form, identifier, titles.
    void prepare(std::optional<qint64> id, std::optional<qint64> company);
    template <class R>
    void show_record(const R& r);
    parties::PartyInput gathered() const;
    // Shows a refused save, or emits save_success.
    void finish_save(const parties::SaveResult& result);
    void show_error(const QString& text);

    QGridLayout* basic_grid = nullptr;
    QGridLayout* address_grid = nullptr;
    QVBoxLayout* address_box = nullptr;  // below the grid: the customer's beat row
    // Every input the lookup holds while it runs; a page adds its own.
    QList<QWidget*> inputs;

    void hideEvent(QHideEvent* event) override;

private:
    // The steps that build the page, in the order its widgets are made (which is the Tab order).
    void build_header(QVBoxLayout* column, QWidget* body);
    void build_lookup_card(QVBoxLayout* column, QWidget* body);
    void build_basic_card(QVBoxLayout* column);
    void build_address_card(QVBoxLayout* column);
    void build_state_fields(QWidget* address_card);
    void build_tax_card(QVBoxLayout* column);
    void build_foot(QVBoxLayout* column, QWidget* body);
    void wire_signals();
    QFrame* card(QVBoxLayout* column, const QString& heading, QGridLayout** grid);
    void set_status(const QString& text, parties::Tone tone);
    void end_lookup();
    void show_lookup(const parties::LookupOutcome& outcome);
    void set_inputs_enabled(bool enabled);

    Texts texts_;
    QFutureWatcher<parties::LookupOutcome> lookup_;
    int generation_ = 0;      // advanced by every load and by leaving the page
    int lookup_started_ = -1;  // the generation the running lookup belongs to
};

}  // namespace orva::views
