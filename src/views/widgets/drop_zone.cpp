/*
 * Takes one workbook path from the user, by drag and drop or by a click that opens a file dialog,
 * and passes it on through a single signal, file_dropped. The enter, move and drop handlers share
 * one test, accepts, so they agree on what is let in. The frame's style is the visible state:
 * set_hover switches it for a passing drag and for the mouse pointer alike. The file itself is not
 * opened here.
 */
#include "views/widgets/drop_zone.h"

#include "views/shell/dialogs.h"
#include "views/shell/icons.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace orva::views {

namespace {
// Both rules select by the object name set in the constructor. A plain QFrame rule would also draw
// the dashed border round the labels, since QLabel derives from QFrame.
const char* const IDLE = "QFrame#drop_zone { border: 2px dashed #7f9db9; background: #f7f5ea; border-radius: 6px; }";
const char* const HOVER = "QFrame#drop_zone { border: 2px dashed #f6a124; background: #fffae8; border-radius: 6px; }";
}  // namespace

DropZone::DropZone(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("drop_zone"));
    setAcceptDrops(true);
    setMinimumHeight(180);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QLatin1String(IDLE));
    auto* lay = new QVBoxLayout(this);
    lay->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(this);
    icon->setPixmap(fa_icon(QStringLiteral("fa5s.cloud-upload-alt"), QColor(0x7f, 0x9d, 0xb9)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(QStringLiteral("Drag and drop an Excel file here, or click to select"), this);
    text->setStyleSheet(QStringLiteral("font-weight: bold; border: none; background: transparent;"));
    text->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("Supports .xlsx and .xls files"), this);
    hint->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    hint->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(hint->styleSheet());
    lay->addWidget(icon);
    lay->addWidget(text);
    lay->addWidget(hint);
}

bool DropZone::accepts(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return false;
    // toLocalFile gives an empty string for a URL that is not a local file, so a dragged web link
    // fails the suffix test below.
    const QString path = mime->urls().front().toLocalFile();
    return path.endsWith(QStringLiteral(".xlsx")) || path.endsWith(QStringLiteral(".xls"));
}

void DropZone::set_hover(bool on) { setStyleSheet(QLatin1String(on ? HOVER : IDLE)); }

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    if (accepts(event->mimeData())) {
        event->acceptProposedAction();
        set_hover(true);
    } else {
        event->ignore();
    }
}

void DropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (accepts(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*) { set_hover(false); }

void DropZone::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be taken off here, whether or
    // not the drop is accepted.
    set_hover(false);
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit file_dropped(event->mimeData()->urls().front().toLocalFile());
}

void DropZone::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QString path = dialogs::open_file(this, QStringLiteral("Open Excel File"), QStringLiteral("Excel Files (*.xlsx *.xls)"));
    // A picked file goes out by the same signal as a dropped one; an empty path sends nothing.
    if (!path.isEmpty()) emit file_dropped(path);
}

void DropZone::enterEvent(QEnterEvent*) { set_hover(true); }
void DropZone::leaveEvent(QEvent*) { set_hover(false); }

}  // namespace orva::views
