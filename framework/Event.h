#pragma once
#include <functional>
#include <utility>
#include <vector>

// The events of controls and windows, and what keeps their handlers from
// outliving the window they call into.
//
// A window binds a handler to each event it answers, a lambda that calls one
// of its members. Qt takes a window down in the order of C++ destruction: the
// derived window's own part first, then the framework's Window part, and only
// then QWidget deletes the controls, which may still raise events while they
// go (a focus change, an edit that ends, a paint). What holds:
//
// - The drop. Every event belongs to an EventOwner, the control or window
//   that raises it. When a window's Window part goes, the window, each of its
//   controls and each window it holds (a child window) drop every handler at
//   once, before Qt deletes any control. From then on nothing reaches the
//   window's code, however a control raises the event: from an override of a
//   Qt event handler (a key, a press, a focus change, a paint) or from a Qt
//   signal. This is what protects a going window; its own destructor raises
//   nothing and unbinds nothing.
// - A control's own lifetime. Its events are members of its own part. An
//   override cannot raise them once that part is gone (C++ no longer calls
//   it), but a Qt signal of its Qt base can still come (from QWidget's
//   destructor), so a control raises events from signals only through
//   connections made with its EventScope (Control.h), which go with its
//   framework part, before its Qt base.
// - The lists stay exact. An event leaves its owner's list when it goes, and
//   a control its window's (Window.h): a control deleted before its window,
//   or an event before its owner, is never reached by a drop.
class EventOwner {
public:
    EventOwner() = default;
    EventOwner(const EventOwner&) = delete;
    EventOwner& operator=(const EventOwner&) = delete;

    // Unbinds the handler of every event of this owner.
    void DropHandlers() {
        for (Listed* event : events_) event->Drop();
    }

protected:
    // An event that outlives its owner forgets it.
    ~EventOwner() {
        for (Listed* event : events_) event->owner_ = nullptr;
    }

private:
    template <class Signature>
    friend class Event;
    // An event as its owner lists it, from its construction to its end.
    class Listed {
    public:
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;
        virtual void Drop() = 0;

    protected:
        explicit Listed(EventOwner* owner) : owner_(owner) { owner_->events_.push_back(this); }
        ~Listed() {
            if (owner_) std::erase(owner_->events_, this);
        }

    private:
        friend class EventOwner;
        EventOwner* owner_;
    };
    std::vector<Listed*> events_;
};

template <class Signature>
class Event;

// One event: at most one handler, bound by assigning a callable (nullptr
// unbinds), and raised by calling the event. Raising an event without a
// handler does nothing; an event with a result then gives its type's default
// (false). Where the program needs a handler, binding it is the window's part.
template <class R, class... Args>
class Event<R(Args...)> final : private EventOwner::Listed {
public:
    using Handler = std::function<R(Args...)>;

    explicit Event(EventOwner* owner) : Listed(owner) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() = default;

    template <class F>
    Event& operator=(F&& handler) {
        handler_ = std::forward<F>(handler);
        return *this;
    }
    R operator()(Args... args) const {
        if (!handler_) return R();
        return handler_(std::forward<Args>(args)...);
    }

private:
    void Drop() override { handler_ = nullptr; }

    Handler handler_;
};
