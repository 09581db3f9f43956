// The dark panel at the right edge of the workspace that lists the single-key shortcuts; it opens
// and closes by animating its width.
#pragma once
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace orva::views {

class ShortcutsSidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int COLLAPSED_W = 0;
    static constexpr int EXPANDED_W = 220;
    static constexpr int ANIMATION_MS = 220;

    explicit ShortcutsSidebarView(QWidget* parent = nullptr);

    bool _expanded = false;
    bool expanded() const { return _expanded; }

public slots:
    void expand();
    void collapse();
    void toggle();

private:
    QFrame* header_bar();
    void list_shortcuts(QVBoxLayout* list, QWidget* content);
    void animate_to(int width);
    // Held so they live until they end; a new pair replaces a running one.
    QPointer<QPropertyAnimation> min_anim_;
    QPointer<QPropertyAnimation> max_anim_;
};

}  // namespace orva::views
