#include "Messages.h"

#include "ExceptionBarrier.h"

#include <QCoreApplication>
#include <QHash>

namespace vcl {
namespace {

// The one event filter behind every target that has handlers. Keyed by address; a target's
// handlers leave from its destroyed signal.
class MessageRouter : public QObject {
public:
    QHash<const QObject*, QHash<unsigned, TMessageHandler>> handlers;

    void attach(QObject* target) {
        target->installEventFilter(this);
        connect(target, &QObject::destroyed, this, &MessageRouter::forget, Qt::UniqueConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != TMessageEvent::eventType())
            return false;
        auto& message = static_cast<TMessageEvent*>(event)->message;
        const auto forTarget = handlers.constFind(watched);
        if (forTarget == handlers.cend())
            return false;
        // A copy: the handler may replace itself, or destroy its target.
        const TMessageHandler handler = forTarget->value(message.Msg);
        if (!handler)
            return false;
        // Posted or sent, a failing handler ends here; a sender gets the result set so far.
        Guarded(watched, [&] { handler(message); });
        return true;
    }

private:
    void forget(QObject* target) { handlers.remove(target); }
};

MessageRouter& router() {
    static auto* instance = new MessageRouter;
    return *instance;
}

} // namespace

TMessageEvent::TMessageEvent(const TMessage& m) : QEvent(eventType()), message(m) {}

QEvent::Type TMessageEvent::eventType() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

void OnMessage(QObject* target, unsigned msg, TMessageHandler handler) {
    if (!target)
        return;
    MessageRouter& r = router();
    if (!handler) {
        const auto forTarget = r.handlers.find(target);
        if (forTarget != r.handlers.end())
            forTarget->remove(msg);
        return;
    }
    r.handlers[target].insert(msg, std::move(handler));
    r.attach(target);
}

bool PostMessage(QObject* target, unsigned msg, qintptr wParam, qintptr lParam) {
    if (!target)
        return false;
    QCoreApplication::postEvent(target, new TMessageEvent(TMessage{msg, wParam, lParam, 0}));
    return true;
}

qintptr SendMessage(QObject* target, unsigned msg, qintptr wParam, qintptr lParam) {
    if (!target)
        return 0;
    TMessageEvent event(TMessage{msg, wParam, lParam, 0});
    QCoreApplication::sendEvent(target, &event);
    return event.message.Result;
}

} // namespace vcl
