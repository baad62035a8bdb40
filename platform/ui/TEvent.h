#pragma once
// TEvent: an event handler that is a method reference, as the toolkit's event properties are.
//
// A handler knows the object it belongs to and which method it is, so that code can ask
// "is this handler mine?" (belongsTo) and "is it handler X?" (operator==) before it replaces
// or removes one. A handler bound to a QObject is skipped once that object is destroyed, as a
// missing handler is skipped. Backed by std::function and QPointer.

#include <QObject>
#include <QPointer>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vcl {

template <typename Signature> class TEvent;

template <typename R, typename... Args> class TEvent<R(Args...)> {
public:
    /// An unassigned handler: calling it does nothing and answers R{}.
    TEvent() = default;

    /// A method reference: `object->*method`; the method may be one `object` inherits.
    template <typename O, typename C>
    requires std::is_base_of_v<C, O> TEvent(O* object, R (C::*method)(Args...))
        : m_object(object), m_identity(identityOf(method)),
          m_call([object, method](Args... args) -> R {
              return (object->*method)(std::forward<Args>(args)...);
          }) {
        if constexpr (std::is_base_of_v<QObject, O>)
            m_guard = object;
        m_guarded = std::is_base_of_v<QObject, O>;
    }

    /// A handler that is not a method: a callable that belongs to `object` (may be null).
    /// Copies of it compare equal; two separately made handlers never do.
    template <typename F>
    requires std::is_invocable_r_v<R, F, Args...> TEvent(QObject* object, F&& callable)
        : m_object(object), m_guard(object), m_guarded(object != nullptr),
          m_tag(std::make_shared<char>()), m_call(std::forward<F>(callable)) {}

    explicit operator bool() const { return static_cast<bool>(m_call) && alive(); }

    /// Runs the handler; an unassigned handler, or one whose object is gone, answers R{}.
    R operator()(Args... args) const {
        if (!*this) {
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        return m_call(std::forward<Args>(args)...);
    }

    /// The object the handler belongs to; null for an unassigned handler.
    const void* object() const { return m_object; }
    bool belongsTo(const void* object) const { return m_call && m_object == object; }

    /// Same object and same method (or, for callables, a copy of the same handler).
    bool operator==(const TEvent& other) const {
        if (!m_call || !other.m_call)
            return !m_call && !other.m_call;
        return m_object == other.m_object && m_identity == other.m_identity && m_tag == other.m_tag;
    }

    void clear() { *this = TEvent(); }

private:
    using Identity = std::array<unsigned char, 2 * sizeof(void*)>;

    template <typename M> static Identity identityOf(M method) {
        static_assert(sizeof(M) <= sizeof(Identity), "member pointer larger than expected");
        Identity identity{};
        std::memcpy(identity.data(), &method, sizeof(M));
        return identity;
    }

    bool alive() const { return !m_guarded || !m_guard.isNull(); }

    const void* m_object = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
    Identity m_identity{};
    std::shared_ptr<char> m_tag;
    std::function<R(Args...)> m_call;
};

/// The plain notification handler: TNotifyEvent(Sender).
using TNotifyEvent = TEvent<void(QObject*)>;

} // namespace vcl
