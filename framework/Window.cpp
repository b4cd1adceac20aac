/*
 * Builds and runs a top-level window. Construct calls the virtual Layout, CreateControls and
 * AddMenuHandlers, opens the controls, then the window, and may show it. Controls join controls_
 * through AddControl and leave through ForgetControl. A chosen menu item goes to its named
 * handler, then quit, then a standard edit. The first close raises CloseEvent and schedules
 * deletion; the destructor silences all handlers first.
 */
#include "Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include "Application.h"
#include "Control.h"
#include "MenuItem.h"
#include "StandardEditing.h"

Window::Window() : content_(new QWidget(this)) {
    setCentralWidget(content_);
    // Deletion comes from closeEvent through deleteLater, and only on the first close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The window's code is gone once this runs; Qt deletes the controls after it
// (Event.h), when this part, which lists them, is gone already.
Window::~Window() {
    DropAllHandlers();
    // Child windows are deleted with this one afterwards, so their handlers are dropped now as
    // well.
    for (Window* child : findChildren<Window*>()) child->DropAllHandlers();
    // The controls outlive this body; with window_ cleared they no longer point at this window.
    for (Control* control : controls_) control->window_ = nullptr;
}

void Window::DropAllHandlers() {
    DropHandlers();
    menuHandlers_.clear();
    for (Control* control : controls_) control->DropHandlers();
}

void Window::Construct() {
    Layout();
    CreateControls();
    AddMenuHandlers(this);
    for (Control* control : controls_) control->Open();
    OpenEvent();
    // A window closed during its own open events stays unshown.
    if (visibleOnceBuilt_ && !closed_) Show();
}

void Window::SetSize(int width, int height) {
    content_->setFixedSize(width, height);
    // Unless resizeable, the layout pins the window to the new content size.
    if (!resizeable_) layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

int Window::Width() const { return content_->width(); }
int Window::Height() const { return content_->height(); }

void Window::SetResizeable(bool resizeable) {
    resizeable_ = resizeable;
    layout()->setSizeConstraint(resizeable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
}

void Window::SetButtons(bool closeButton, bool minimizeButton, bool maximizeButton) {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (closeButton) flags |= Qt::WindowCloseButtonHint;
    if (minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeButton) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

void Window::Show() {
    show();
    // The offscreen platform has no stacking order (and says so on every call).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
}

void Window::Close() { close(); }

void Window::closeEvent(QCloseEvent* event) {
    // A repeated close accepts without raising CloseEvent again or scheduling a second deletion.
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    CloseEvent();
    event->accept();
    // Deletion waits for the event loop, so code still on the stack can use the window.
    deleteLater();
}

void Window::SetMenuBar(MenuBar* bar) {
    menuBar_ = bar;
    QMenuBar* qbar = menuBar();
    qbar->clear();
    if (!bar) return;
    for (int i = 0; i < bar->Count(); ++i) {
        MenuItem* menu = bar->Item(i);
        QMenu* qmenu = qbar->addMenu(menu->Text);
        qmenu->setObjectName(menu->Name);
        menu->FillMenu(qmenu, [this](MenuItem* item) { ChooseMenuItem(item); });
    }
}

void Window::_AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    menuHandlers_[itemName] = std::move(handler);
}

bool Window::ChooseMenuItem(MenuItem* item) {
    if (!item) return false;
    auto found = menuHandlers_.find(item->Name);
    // A handler that returns false lets the quit or the standard edit run instead.
    if (found != menuHandlers_.end() && found->second && found->second()) return true;
    if (item->IsQuitItem()) {
        Application::Quit(0);
        return true;
    }
    return PerformStandardEdit(item->Name);
}

void Window::RegisterControl(const QString& name, Control* control) {
    control->Widget()->setObjectName(name);
    control->window_ = this;
    controls_.push_back(control);
}

void Window::ForgetControl(Control* control) { std::erase(controls_, control); }
