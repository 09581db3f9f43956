// A button that opens a searchable list of check boxes and shows what is ticked: several zones,
// areas or beats at once.
#pragma once
#include <QList>
#include <QPushButton>
#include <QString>
#include <utility>

class QMenu;
class QLineEdit;
class QCheckBox;

namespace orva::views {

class CheckComboBox : public QPushButton {
    Q_OBJECT
public:
    explicit CheckComboBox(const QString& placeholder = QStringLiteral("Select..."), QWidget* parent = nullptr);

    void set_items(const QList<std::pair<qint64, QString>>& items);
    void set_checked_ids(const QList<qint64>& ids);
    QList<qint64> get_checked_ids() const;
    QStringList get_checked_names() const;

    // The pop-up while it is open (tests type into its search line and tick its boxes).
    QMenu* popup() const { return menu_; }
    QLineEdit* search_line() const { return search_; }
    QList<QCheckBox*> boxes() const { return boxes_; }
    // Recomputes the label and tells selectionChanged, as closing the pop-up does.
    void close_popup();

signals:
    void selectionChanged();

private:
    struct Item {
        qint64 id;
        QString name;
        bool checked;
    };
    void open_popup();
    void update_label();
    void filter(const QString& text);

    QString placeholder_;
    QList<Item> items_;
    QMenu* menu_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<QCheckBox*> boxes_;
};

}  // namespace orva::views
