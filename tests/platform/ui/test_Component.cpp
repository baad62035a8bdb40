// Ownership apart from the Qt parent, and component names unique per owner.

#include "ui/TComponent.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records the order in which components are destroyed.
QObject* makeComponent(QObject* owner, const QString& name, QStringList* destroyed) {
    // The component has no Qt parent, so its owner alone decides when it dies. It is named before
    // it joins, so a clash with a name the owner already holds shows up in SetOwner.
    auto* component = new QObject;
    component->setObjectName(name);
    vcl::SetOwner(component, owner);
    // The callback keeps the pointer to the list, so the list must outlive the component. The name
    // is captured by value because the callback runs long after this function has returned. A null
    // list switches the recording off.
    if (destroyed)
        QObject::connect(component, &QObject::destroyed,
                         [destroyed, name] { destroyed->append(name); });
    return component;
}

} // namespace

TEST(Components, NamesAreUniquePerOwnerIgnoringCase) {
    QObject owner;
    QObject* first = makeComponent(&owner, QStringLiteral("acDel"), nullptr);
    QObject* second = makeComponent(&owner, QStringLiteral("acAdd"), nullptr);

    // The exception is caught by hand, not with EXPECT_THROW, because its text is checked too. The
    // message quotes the name that was asked for, ACDEL, not the spelling already in use.
    try {
        vcl::SetComponentName(second, QStringLiteral("ACDEL"));
        FAIL() << "a second component named acDel was accepted";
    } catch (const vcl::EComponentError& error) {
        EXPECT_STREQ(error.what(), "A component named ACDEL already exists");
    }
    // A refused rename must leave the old name in place.
    EXPECT_EQ(vcl::ComponentName(second), QStringLiteral("acAdd"));

    // Renaming a component to its own name in another case is no clash.
    vcl::SetComponentName(first, QStringLiteral("ACDEL"));
    EXPECT_EQ(vcl::ComponentName(first), QStringLiteral("ACDEL"));

    // Another owner may hold the same name.
    QObject otherOwner;
    QObject* elsewhere = makeComponent(&otherOwner, QStringLiteral("acDel"), nullptr);
    EXPECT_EQ(vcl::Owner(elsewhere), &otherOwner);
}

TEST(Components, EmptyNamesNeverClash) {
    QObject owner;
    for (int i = 0; i < 3; ++i)
        makeComponent(&owner, QString(), nullptr);
    QObject* named = makeComponent(&owner, QStringLiteral("frame"), nullptr);
    vcl::SetComponentName(named, QString());

    // Three components are created without a name and the fourth loses its name, so all four share
    // the empty one. Looking up an empty name still finds nothing, although four components would
    // match.
    EXPECT_EQ(vcl::Components(&owner).size(), 4);
    EXPECT_EQ(vcl::FindComponent(&owner, QString()), nullptr);
}

TEST(Components, JoiningAnOwnerThatHasTheNameFailsAndKeepsTheOldOwner) {
    QObject oldOwner;
    QObject newOwner;
    makeComponent(&newOwner, QStringLiteral("Panel1"), nullptr);
    QObject* moving = makeComponent(&oldOwner, QStringLiteral("panel1"), nullptr);

    // Panel1 and panel1 count as the same name, so the move is refused. The clash has to be found
    // before the component leaves its old owner, otherwise it would be left without one.
    EXPECT_THROW(vcl::SetOwner(moving, &newOwner), vcl::EComponentError);
    EXPECT_EQ(vcl::Owner(moving), &oldOwner);
    EXPECT_EQ(vcl::Components(&newOwner).size(), 1);
}

TEST(Components, FindComponentIgnoresCaseAndAnswersNullWhenMissing) {
    QObject owner;
    QObject* grid = makeComponent(&owner, QStringLiteral("DBGridEh1"), nullptr);
    EXPECT_EQ(vcl::FindComponent(&owner, QStringLiteral("dbgrideh1")), grid);
    EXPECT_EQ(vcl::FindComponent(&owner, QStringLiteral("DBGridEh2")), nullptr);
    // A null owner is a permitted argument and answers null, so callers need not check it first.
    EXPECT_EQ(vcl::FindComponent(nullptr, QStringLiteral("DBGridEh1")), nullptr);
}

TEST(Components, ComponentsKeepTheOrderTheyJoinedAndLeaveTheOldOwner) {
    QObject a;
    QObject b;
    QObject* x = makeComponent(&a, QStringLiteral("x"), nullptr);
    QObject* y = makeComponent(&a, QStringLiteral("y"), nullptr);
    QObject* z = makeComponent(&a, QStringLiteral("z"), nullptr);
    EXPECT_EQ(vcl::Components(&a), (QList<QObject*>{x, y, z}));

    // Giving a component a new owner removes it from the old one in the same step; the remaining
    // components keep their order.
    vcl::SetOwner(y, &b);
    EXPECT_EQ(vcl::Components(&a), (QList<QObject*>{x, z}));
    EXPECT_EQ(vcl::Components(&b), (QList<QObject*>{y}));

    // A null owner releases the component. Nothing destroys it after that, so the test has to
    // delete it.
    vcl::SetOwner(z, nullptr);
    EXPECT_EQ(vcl::Owner(z), nullptr);
    delete z;
}

TEST(Components, OwnedComponentsDieWithTheOwnerLastFirst) {
    // Declared before the owner because the callbacks of the dying components write to it; even if
    // the test ended early, the list would go last.
    QStringList destroyed;
    auto owner = std::make_unique<QObject>();
    makeComponent(owner.get(), QStringLiteral("a"), &destroyed);
    QObject* b = makeComponent(owner.get(), QStringLiteral("b"), &destroyed);
    makeComponent(owner.get(), QStringLiteral("c"), &destroyed);

    // One destroyed early leaves its owner and is not destroyed again.
    delete b;
    EXPECT_EQ(vcl::Components(owner.get()).size(), 2);

    owner.reset();
    // b comes first because it was deleted by hand. Then the owner takes the rest from the end, c
    // before a, and b does not turn up a second time.
    EXPECT_EQ(destroyed,
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
}

TEST(Components, OwnerAndParentAreSeparate) {
    // A window owned by one object with no parent, and a frame owned by and placed in a
    // control: both die with their owners, neither twice.
    auto application = std::make_unique<QObject>();
    QPointer<QWidget> form = new QWidget;
    vcl::SetOwner(form, application.get());
    EXPECT_EQ(form->parent(), nullptr);

    auto control = std::make_unique<QWidget>();
    QPointer<QWidget> frame = new QWidget;
    // The control is both owner and Qt parent of the frame, so two mechanisms would destroy it.
    // The one that comes second must find it gone.
    vcl::SetOwner(frame, control.get());
    frame->setParent(control.get());
    // Here the two relations point to different objects: the widget sits in the form but belongs
    // to the control. It must go with the control while the form around it stays alive.
    QPointer<QWidget> placedElsewhere = new QWidget(form);
    vcl::SetOwner(placedElsewhere, control.get());

    control.reset();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(placedElsewhere.isNull());
    EXPECT_FALSE(form.isNull());

    application.reset();
    EXPECT_TRUE(form.isNull());
}

TEST(Components, DestroyComponentsEmptiesTheOwnerNow) {
    QObject owner;
    // The QPointer turns null when the component dies, which shows that it was really destroyed
    // and not merely dropped from the list. The owner itself lives on, empty.
    QPointer<QObject> component = makeComponent(&owner, QStringLiteral("x"), nullptr);
    vcl::DestroyComponents(&owner);
    EXPECT_TRUE(component.isNull());
    EXPECT_TRUE(vcl::Components(&owner).isEmpty());
}
