#pragma once
// Window messages: numbered notifications with two parameters and a result, posted (delivered
// later, after the work in hand) or sent (delivered at once) to an object. A target registers
// one handler per message number; a message without a handler is dropped with result 0. A
// handler runs under the exception barrier: what it raises is handled by the application object
// and does not reach the sender.
// Backed by a custom QEvent on Qt's event queue and an event filter on each target.

#include <QEvent>
#include <QObject>
#include <functional>

namespace vcl {

struct TMessage {
    unsigned Msg = 0;
    qintptr WParam = 0;
    qintptr LParam = 0;
    /// What the handler answers; 0 unless it sets it.
    qintptr Result = 0;
};

/// The first message number free for a program's own messages.
inline constexpr unsigned WM_USER = 0x0400;

using TMessageHandler = std::function<void(TMessage& message)>;

/// Makes `handler` the handler of message `msg` sent or posted to `target`, replacing any
/// earlier one; an empty handler removes it. Handlers leave with their target.
void OnMessage(QObject* target, unsigned msg, TMessageHandler handler);

/// Queues the message on Qt's event queue and returns at once; it is delivered when the event
/// loop next runs, and dropped if the target is destroyed first. Answers false for no target.
bool PostMessage(QObject* target, unsigned msg, qintptr wParam = 0, qintptr lParam = 0);
/// Delivers the message now and answers its handler's result; 0 for no target or no handler.
qintptr SendMessage(QObject* target, unsigned msg, qintptr wParam = 0, qintptr lParam = 0);

/// The event that carries a message.
class TMessageEvent : public QEvent {
public:
    explicit TMessageEvent(const TMessage& message);
    /// The event type, registered once.
    static QEvent::Type eventType();

    TMessage message;
};

} // namespace vcl
