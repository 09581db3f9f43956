// The framed area of an import page that takes one workbook, dropped on it or picked through it.
#pragma once
#include <QFrame>

class QMimeData;

namespace orva::views {

class DropZone : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent = nullptr);
    // True when a drag carries exactly one local file ending in ".xlsx" or ".xls" (lower case).
    static bool accepts(const QMimeData* mime);

signals:
    void file_dropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void set_hover(bool on);
};

}  // namespace orva::views
