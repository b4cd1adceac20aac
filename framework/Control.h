#pragma once
#include <QObject>
#include <QString>

#include "Event.h"

class QWidget;
class Window;

// What every control of a window shares: its name, its place and its Open
// event, which the window raises once after all its controls exist.
//
// A control's events follow the rules of Event.h: its window drops their
// handlers when it goes, and the control raises them from Qt signals only
// through connections made with EventScope(). A control deleted before its
// window leaves the window's list of controls.
class Control : public EventOwner {
public:
    explicit Control(QWidget* widget) : widget_(widget) {}
    virtual ~Control();

    Event<void()> Open{this};

    QWidget* Widget() const { return widget_; }
    QString Name() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Position and size in the window's pixels.
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

protected:
    // The context of every connection through which the control raises its
    // events from Qt signals (its overrides of Qt's event handlers need none).
    // It goes with this part of the control, which a control class lists after
    // its Qt base: the connections end before the Qt base goes, while the
    // control's own members are already gone.
    QObject* EventScope() { return &eventScope_; }

private:
    friend class Window;
    QWidget* widget_;
    Window* window_ = nullptr;  // the window that lists it, while both live
    QObject eventScope_;
};
