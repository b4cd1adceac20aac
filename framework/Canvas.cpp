/*
 * Keeps an off-screen surface that Graphics hands out; each drawing marks it drawn and schedules a
 * repaint. paintEvent shows the backdrop until something is drawn, and the surface after that. A
 * show calls Refresh, which clears the surface and raises Paint. tracking_ holds what MouseDown
 * returned, which routes later moves to MouseDrag or MouseMove and gates MouseUp.
 */
#include "Canvas.h"

#include <QMouseEvent>
#include <QPainter>

Canvas::Canvas(QWidget* parent) : QWidget(parent), Control(this) {
    // Without mouse tracking, moves with no button held would not reach mouseMoveEvent.
    setMouseTracking(true);
    // Qt does not erase the widget before paintEvent runs.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::SetBackdrop(const Picture& picture) {
    backdrop_ = picture;
    update();
}

void Canvas::SurfaceChanged() {
    drawn_ = true;
    update();
}

::Graphics Canvas::Graphics() {
    // A surface that no longer matches the widget size is replaced by a blank one, and what was
    // drawn on it is lost.
    if (surface_.size() != size()) {
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(palette().color(QPalette::Window));
        surface_ = resized;
    }
    // SurfaceChanged is passed as the callback through which drawing marks the canvas drawn and
    // schedules a repaint.
    return ::Graphics(&surface_, [this] { SurfaceChanged(); });
}

void Canvas::Refresh() {
    QImage fresh(size(), QImage::Format_RGB32);
    fresh.fill(palette().color(QPalette::Window));
    surface_ = fresh;
    // The canvas shows the backdrop again until Paint's handler draws something.
    drawn_ = false;
    ::Graphics g = Graphics();
    Paint(g);
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!drawn_ && !backdrop_.IsNil()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.drawImage(0, 0, backdrop_.Image());
    } else if (!surface_.isNull()) {
        p.drawImage(0, 0, surface_);
    } else {
        p.fillRect(rect(), palette().color(QPalette::Window));
    }
}

void Canvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // A second press while one is still tracked is ignored.
    if (event->button() != Qt::LeftButton || tracking_) return;
    const QPoint at = event->position().toPoint();
    tracking_ = MouseDown(at.x(), at.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (tracking_) {
        MouseDrag(at.x(), at.y());
    } else if (event->buttons() == Qt::NoButton) {
        MouseMove(at.x(), at.y());
    }
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !tracking_) return;
    tracking_ = false;
    const QPoint at = event->position().toPoint();
    MouseUp(at.x(), at.y());
}
