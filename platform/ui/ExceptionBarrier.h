#pragma once
// The exception barrier: every place where Qt calls our code (slots, event filters, the idle
// step, timers, models, delegates) runs that code through one of these helpers, so that an
// exception never unwinds into Qt. An escaping exception goes to the application object's
// HandleException, which by default shows its text in an error box; the application goes on.
//
// What the guarded code held is given back by its own scope guards (TCursorGuard, the wait
// notice's scope, DisableControls scopes) while the exception unwinds, before the error box is
// shown.

#include <QObject>
#include <QPointer>
#include <type_traits>
#include <utility>

namespace vcl {

/// Hands the exception being handled now to the application object's HandleException with
/// `sender`; without an application object it writes the text to Qt's critical log. Call it
/// only from inside a catch block.
void HandleCurrentException(QObject* sender) noexcept;

/// Runs `work` under the barrier. Answers true when it ran to its end, false when it raised
/// (the exception has then been handled as HandleCurrentException says).
template <typename F> bool Guarded(QObject* sender, F&& work) noexcept {
    try {
        std::forward<F>(work)();
        return true;
    } catch (...) {
        HandleCurrentException(sender);
        return false;
    }
}

/// Runs `work` under the barrier and answers its result, or `fallback` when it raised; for the
/// calls whose answer Qt needs (a model's data, a delegate's size hint).
template <typename R, typename F> R GuardedValue(QObject* sender, R fallback, F&& work) noexcept {
    try {
        return std::forward<F>(work)();
    } catch (...) {
        HandleCurrentException(sender);
        return fallback;
    }
}

namespace detail {

/// Calls `work` with `args` when it takes them, else without. A function template of its own,
/// so that the call that does not fit is never compiled.
template <typename F, typename... Args> void callWithOrWithout(F& work, Args&&... args) {
    if constexpr (std::is_invocable_v<F&, Args...>)
        work(std::forward<Args>(args)...);
    else
        work();
}

} // namespace detail

/// A callable for QObject::connect and QTimer that runs `work` under the barrier, with the
/// signal's arguments when it takes them and without when it takes none.
template <typename F> auto GuardedSlot(QObject* sender, F work) {
    // The sender may be gone by the time the slot runs; the handler then hears of no sender.
    // The declared return type lets Qt ask how many of a signal's arguments the slot takes
    // without compiling its body for each count.
    return [sender = QPointer<QObject>(sender),
            work = std::move(work)](auto&&... args) mutable noexcept -> void {
        Guarded(sender.data(),
                [&] { detail::callWithOrWithout(work, std::forward<decltype(args)>(args)...); });
    };
}

} // namespace vcl
