// Posted and sent window messages.

#include "ui/Messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr unsigned WM_SELECTFIRSTENTRY = vcl::WM_USER + 99;
constexpr unsigned WM_SELECTBOOK = vcl::WM_USER + 570;

// A target that records each message it handles as (msg, wParam, lParam).
struct Recorder {
    explicit Recorder(QObject* target, unsigned msg, qintptr result = 0) {
        // The handler captures this, so a Recorder must stay alive and unmoved for as long as its
        // target can still receive the message.
        vcl::OnMessage(target, msg, [this, result](vcl::TMessage& m) {
            received.push_back({m.Msg, m.WParam, m.LParam});
            m.Result = result;
        });
    }
    struct Entry {
        unsigned msg;
        qintptr wParam;
        qintptr lParam;
        // Lets the tests compare whole vectors, so number, parameters, count and order of the
        // messages are checked in one go.
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> received;
};

} // namespace

TEST(Messages, PostedMessagesArriveAfterTheWorkInHand) {
    QObject window;
    Recorder recorder(&window, WM_SELECTFIRSTENTRY);

    // True means that the message was queued. The list is still empty afterwards, so the handler
    // did not run inside the call.
    EXPECT_TRUE(vcl::PostMessage(&window, WM_SELECTFIRSTENTRY, 1, 2));
    EXPECT_TRUE(recorder.received.empty());

    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.received, (std::vector<Recorder::Entry>{{WM_SELECTFIRSTENTRY, 1, 2}}));
}

TEST(Messages, PostedMessagesToADestroyedTargetAreDropped) {
    int handled = 0;
    auto* window = new QObject;
    vcl::OnMessage(window, WM_SELECTFIRSTENTRY, [&handled](vcl::TMessage&) { ++handled; });
    vcl::PostMessage(window, WM_SELECTFIRSTENTRY);
    // The target dies while its message is still in the queue; the event processing below must not
    // deliver it.
    delete window;

    // A new object may take the old one's address; it must not inherit the handler.
    const auto successor = std::make_unique<QObject>();
    // The zero expected below covers both messages: the one queued for the dead window and this
    // one, whose target never had a handler of its own.
    vcl::PostMessage(successor.get(), WM_SELECTFIRSTENTRY);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(vcl::PostMessage(nullptr, WM_SELECTFIRSTENTRY));
}

TEST(Messages, SentMessagesArriveAtOnceWithTheirResult) {
    QObject window;
    Recorder recorder(&window, WM_SELECTBOOK, 42);

    // The handler runs inside the call, with no event processing, and its 42 travels back through
    // m.Result.
    EXPECT_EQ(vcl::SendMessage(&window, WM_SELECTBOOK, 9999, 12), 42);
    EXPECT_EQ(recorder.received, (std::vector<Recorder::Entry>{{WM_SELECTBOOK, 9999, 12}}));
}

TEST(Messages, HandlersAreKeptPerTargetAndMessageNumber) {
    QObject first;
    QObject second;
    Recorder firstBook(&first, WM_SELECTBOOK, 1);
    Recorder secondBook(&second, WM_SELECTBOOK, 2);

    // Both targets use the same message number, so the answers 1 and 2 show that the lookup
    // includes the target.
    EXPECT_EQ(vcl::SendMessage(&first, WM_SELECTBOOK), 1);
    EXPECT_EQ(vcl::SendMessage(&second, WM_SELECTBOOK), 2);
    // A message nobody handles answers 0.
    EXPECT_EQ(vcl::SendMessage(&first, WM_SELECTFIRSTENTRY), 0);
    EXPECT_EQ(vcl::SendMessage(nullptr, WM_SELECTBOOK), 0);

    // A new handler replaces the old one; an empty one removes it.
    vcl::OnMessage(&first, WM_SELECTBOOK, [](vcl::TMessage& m) { m.Result = 7; });
    EXPECT_EQ(vcl::SendMessage(&first, WM_SELECTBOOK), 7);
    vcl::OnMessage(&first, WM_SELECTBOOK, {});
    EXPECT_EQ(vcl::SendMessage(&first, WM_SELECTBOOK), 0);
    // Only the very first send reached this recorder; the replacement handler took the next one
    // and the last found none.
    EXPECT_EQ(firstBook.received.size(), 1U);
}

TEST(Messages, AHandlerMayReplaceItselfWhileItRuns) {
    QObject window;
    int calls = 0;
    vcl::OnMessage(&window, WM_SELECTBOOK, [&](vcl::TMessage& m) {
        ++calls;
        // The running handler removes itself and then still uses its captures, so the callable
        // must stay alive until it returns. The first send therefore answers 1, and the second
        // finds no handler and answers 0.
        vcl::OnMessage(&window, WM_SELECTBOOK, {});
        m.Result = calls;
    });
    EXPECT_EQ(vcl::SendMessage(&window, WM_SELECTBOOK), 1);
    EXPECT_EQ(vcl::SendMessage(&window, WM_SELECTBOOK), 0);
}
