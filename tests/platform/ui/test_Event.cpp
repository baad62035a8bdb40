// Method references: identity, ownership and handlers whose object is gone.

#include "ui/TEvent.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The two handlers count differently, by 1 here and by 10 in the derived class, so a sum of 11
// shows that both ran once.
struct Base : QObject {
    int calls = 0;
    void inherited(QObject*) { ++calls; }
};
struct Derived : Base {
    void own(QObject*) { calls += 10; }
};
struct Plain {
    int calls = 0;
    int twice(int value) {
        ++calls;
        return 2 * value;
    }
};

} // namespace

TEST(Event, MethodReferencesCompareByObjectAndMethod) {
    Derived a;
    Derived b;
    const vcl::TNotifyEvent own(&a, &Derived::own);
    EXPECT_EQ(own, vcl::TNotifyEvent(&a, &Derived::own));
    EXPECT_NE(own, vcl::TNotifyEvent(&b, &Derived::own));
    EXPECT_NE(own, vcl::TNotifyEvent(&a, &Derived::inherited));
    EXPECT_TRUE(own.belongsTo(&a));
    EXPECT_FALSE(own.belongsTo(&b));

    // A method the object inherits is bound to the object itself.
    const vcl::TNotifyEvent inherited(&a, &Derived::inherited);
    inherited(nullptr);
    own(nullptr);
    EXPECT_EQ(a.calls, 11);
    EXPECT_TRUE(inherited.belongsTo(&a));
}

TEST(Event, CallablesEqualOnlyTheirCopies) {
    QObject owner;
    // Lambdas cannot be compared, so two with the same text still differ. What makes two events
    // equal here is that one was copied from the other.
    const vcl::TNotifyEvent first(&owner, [](QObject*) {});
    const vcl::TNotifyEvent copy = first;
    const vcl::TNotifyEvent second(&owner, [](QObject*) {});
    EXPECT_EQ(first, copy);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.belongsTo(&owner));
}

TEST(Event, UnassignedHandlersAndHandlersOfDestroyedObjectsAreSkipped) {
    // Calling an event without a handler does nothing and answers the default value of the return
    // type, 0 for int. It belongs to no object, so even a question about null gets false.
    const vcl::TEvent<int(int)> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none(4), 0);
    EXPECT_EQ(none, vcl::TEvent<int(int)>());
    EXPECT_FALSE(none.belongsTo(nullptr));

    auto owner = std::make_unique<Base>();
    int calls = 0;
    // The object passed in is not used by the lambda; it ties the handler's life to that object.
    // Once the object is gone the event tests as false, and calling it leaves the counter at 0.
    const vcl::TNotifyEvent guarded(owner.get(), [&calls](QObject*) { ++calls; });
    owner.reset();
    EXPECT_FALSE(guarded);
    guarded(nullptr);
    EXPECT_EQ(calls, 0);

    // An object that is no QObject cannot be watched; its handler always runs.
    Plain plain;
    const vcl::TEvent<int(int)> twice(&plain, &Plain::twice);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(plain.calls, 1);
}
