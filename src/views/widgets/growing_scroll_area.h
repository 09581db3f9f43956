// A scroll area as tall as its content up to a cap: it grows with what it holds and scrolls only
// beyond the cap.
#pragma once
#include <QScrollArea>

namespace orva::views {

class GrowingScrollArea : public QScrollArea {
public:
    explicit GrowingScrollArea(int max_height, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // As tall as the hint, so a page that scrolls as a whole never squeezes the rows inside.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int wanted_height() const;
    int max_height_;
};

}  // namespace orva::views
