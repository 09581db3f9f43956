// A date field with a calendar pop-up that opens on a click anywhere in the field while it is enabled.
#pragma once
#include <QDateEdit>

namespace orva::views {

// Holds the field to the years a stored date may lie in, so that it cannot produce another.
void bound_dates(QDateEdit* edit);

class ClickableDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit ClickableDateEdit(QWidget* parent = nullptr);
    // Focuses the field and opens its calendar pop-up.
    void open_calendar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace orva::views
