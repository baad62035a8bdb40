// The module's window in the reference host worked with the keyboard alone, over the demo
// database on SQLite: every key goes to the widget that has the focus, as a keyboard's do, and
// every dialog is shown and activated as a modal run shows it before its keys are typed. An
// operator views, adds, edits and deletes records; with review on withdraws their own change,
// reviews another operator's modification in the editor and a batch of two rows; Tab goes from
// the account-set picker to the grid and back, every visible tool-bar button's action has a
// key of its own, the list is exported and printed by keys, and Ctrl+F4 closes the window. A
// delete the server refuses, a question and a refusal one right after the other, leaves the
// keyboard on the grid.

#include "HostWindow.h"
#include "Qzexportutils.h"
#include "ui/FormShortcuts.h"
#include "ui/ModalDriver.h"
#include "ui/controls/TToolBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

using hostapp_test::HostWindow;
using hostapp_test::kReviewOff;
using hostapp_test::kReviewOn;
using hostapp_test::Listed;

/// Presses `key` where the keyboard is: on the focused widget.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard reaches nothing";
    QTest::keyClick(focus, key, modifiers);
}

void typeText(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard reaches nothing";
    QTest::keyClicks(focus, text);
}

/// The name of the dialog's control that has the focus (the inner field of a composite
/// control stands for the control); empty when the focus is elsewhere.
QString focusedControl(const QWidget* dialog) {
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != dialog;
         widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        if (parent && (parent == dialog || parent->objectName() == u"PanelFoot"))
            return widget->objectName();
    }
    return {};
}

/// Tabs on in the active dialog until the control `name` has the focus.
void tabTo(const char* name) {
    const QWidget* dialog = QApplication::activeWindow();
    for (int step = 0; step < 12 && focusedControl(dialog) != QLatin1String(name); ++step)
        press(Qt::Key_Tab);
    EXPECT_EQ(focusedControl(dialog), QLatin1String(name));
}

/// Runs every dialog as a modal run shows it (shown and active) and types the keys of the next
/// queued script into it; keeps each dialog's caption and each box's text.
class KeysIntoDialogs {
public:
    using Keys = std::function<void()>;

    KeysIntoDialogs() : m_driver([this](QWidget* dialog) { return run(dialog); }) {}

    void then(Keys keys) { m_queued.enqueue(std::move(keys)); }
    /// The captions and texts of the dialogs shown since the last call.
    QStringList takeSeen() { return std::exchange(m_seen, {}); }
    bool allTyped() const { return m_queued.isEmpty(); }

private:
    int run(QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        m_seen << (box ? box->text() : dialog->windowTitle());
        dialog->show();
        dialog->activateWindow();
        // A box is a child window of the active one and counts as active with it; it is the
        // application's active window only once the activation arrives.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        if (m_queued.isEmpty())
            ADD_FAILURE() << "no keys for " << m_seen.last().toStdString();
        else
            m_queued.dequeue()();
        const int result = box ? box->result() : dialog->property("ModalResult").toInt();
        dialog->hide();
        return result == vcl::mrNone ? vcl::mrCancel : result;
    }

    QQueue<Keys> m_queued;
    QStringList m_seen;
    vcl::ScopedModalDriver m_driver;
};

class HostWindowByKeys : public HostWindow {
protected:
    /// Opens the window as HostWindow does and makes the host's main form the active window,
    /// as it is for an operator who just opened the module.
    void openActive(const QString& login, int reviewMode) {
        open(login, reviewMode);
        if (HasFatalFailure())
            return;
        m_mainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_mainForm.get()));
        settle();
        m_picker = m_window->findChild<QComboBox*>(QStringLiteral("cbztbh"));
        ASSERT_NE(m_picker, nullptr);
    }

    bool onGrid() const { return QApplication::focusWidget() == m_grid; }
    bool onPicker() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == m_picker || m_picker->isAncestorOf(focus));
    }
    int currentId() const { return rows().FieldByName(QStringLiteral("L_ID"))->AsInteger(); }
    QString shown(const char* field) const {
        return rows().FieldByName(QLatin1String(field))->DisplayText();
    }

    /// Presses `key` (on the focused grid) and lets the window settle, dialogs included.
    void pressAndSettle(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(key, modifiers);
        settle();
    }

    /// Walks the grid to record `id` as an operator does: Ctrl+Home, then Down row by row.
    void keyToRecord(int id) {
        ASSERT_TRUE(onGrid());
        press(Qt::Key_Home, Qt::ControlModifier);
        for (int step = 0; step < rows().RecordCount() && currentId() != id; ++step)
            press(Qt::Key_Down);
        ASSERT_EQ(currentId(), id);
        settle();
    }

    /// The listed rows of other operators' pending changes this operator may review.
    QList<Listed> othersPending() const {
        const QString me = QString::number(userId());
        QList<Listed> found;
        for (const Listed& row : listed())
            if (row.state >= 2 && row.state <= 4 && row.maker != me)
                found.append(row);
        return found;
    }

    QComboBox* m_picker = nullptr;
};

TEST_F(HostWindowByKeys, AnOperatorViewsAddsEditsAndDeletesRecordsWithKeysAlone) {
    openActive(QStringLiteral("zhangsan"), kReviewOff);
    if (HasFatalFailure())
        return;
    // The window opens on the account-set picker; Tab reaches the grid and Shift+Tab comes back.
    ASSERT_TRUE(onPicker());
    press(Qt::Key_Tab);
    EXPECT_TRUE(onGrid());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(onPicker());

    // Down on the picker goes through the account sets; each lists its own records.
    for (int step = 0; step < 10 && !m_picker->currentText().startsWith(u"7_"); ++step)
        pressAndSettle(Qt::Key_Down);
    ASSERT_TRUE(m_picker->currentText().startsWith(u"7_")) << m_picker->currentText().toStdString();
    const QList<Listed> inSeven = listed();
    ASSERT_GT(inSeven.size(), 1);
    for (const Listed& row : inSeven)
        ASSERT_EQ(row.book, 7);
    press(Qt::Key_Tab);
    ASSERT_TRUE(onGrid());

    KeysIntoDialogs dialogs;
    // Enter views the record, Esc closes the editor, and the keyboard is back on the grid.
    dialogs.then([] { press(Qt::Key_Escape); });
    pressAndSettle(Qt::Key_Return);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－查看")});
    EXPECT_TRUE(onGrid());

    // Ins and then Esc adds nothing.
    dialogs.then([] { press(Qt::Key_Escape); });
    pressAndSettle(Qt::Key_Insert);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－新建")});
    EXPECT_EQ(rows().RecordCount(), inSeven.size());
    EXPECT_TRUE(onGrid());

    // Ins, Tab to the amounts, type them, Enter: the list lands on the new record.
    dialogs.then([] {
        tabTo("edtDWSQJE");
        typeText(QStringLiteral("0.5"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("1000"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("500"));
        press(Qt::Key_Return);
    });
    pressAndSettle(Qt::Key_Insert);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－新建")});
    ASSERT_EQ(rows().RecordCount(), inSeven.size() + 1);
    const int added = currentId();
    EXPECT_EQ(shown("EN_DWSQJE"), QStringLiteral("0.5000"));
    EXPECT_EQ(shown("en_qyfe"), QStringLiteral("1,000.00"));
    EXPECT_EQ(shown("en_qyje"), QStringLiteral("500.00"));
    EXPECT_TRUE(onGrid());

    // F2 edits from anywhere in the window, here from the picker: one amount changed.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(onPicker());
    dialogs.then([] {
        tabTo("edtQyje");
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("750"));
        press(Qt::Key_Return);
    });
    pressAndSettle(Qt::Key_F2);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－编辑")});
    EXPECT_EQ(currentId(), added);
    EXPECT_EQ(shown("en_qyfe"), QStringLiteral("1,000.00"));
    EXPECT_EQ(shown("en_qyje"), QStringLiteral("750.00"));
    EXPECT_TRUE(onPicker()) << "the keyboard is back where it was";
    press(Qt::Key_Tab);
    ASSERT_TRUE(onGrid());

    // Del asks; Cancel is the default: Esc and Enter send nothing, Tab to OK and Enter deletes.
    const QString question = QStringLiteral("请确认是否删除当前所选的记录？");
    dialogs.then([] { press(Qt::Key_Escape); });
    pressAndSettle(Qt::Key_Delete);
    dialogs.then([] { press(Qt::Key_Return); });
    pressAndSettle(Qt::Key_Delete);
    EXPECT_EQ(rows().RecordCount(), inSeven.size() + 1);
    EXPECT_EQ(currentId(), added);
    dialogs.then([] {
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
    });
    pressAndSettle(Qt::Key_Delete);
    EXPECT_EQ(dialogs.takeSeen(), (QStringList{question, question, question}));
    EXPECT_EQ(rows().RecordCount(), inSeven.size());
    EXPECT_FALSE(rows().Locate(QStringLiteral("L_ID"), added, {}));
    EXPECT_TRUE(onGrid());
    EXPECT_TRUE(dialogs.allTyped());

    // Ctrl+E exports the list and Ctrl+P prints it (into the export folder, unasked).
    const QDir outputs(m_folder.filePath(QStringLiteral("outputs")));
    ASSERT_TRUE(outputs.mkpath(QStringLiteral(".")));
    qz::SetExportFolder(outputs.path());
    const auto noFolder = qScopeGuard([] { qz::SetExportFolder(QString()); });
    pressAndSettle(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(outputs.entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 1);
    EXPECT_TRUE(onGrid());
    pressAndSettle(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(outputs.entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    EXPECT_TRUE(onGrid());

    // Tab past the grid's last column comes back to the picker; Ctrl+F4 closes the window.
    press(Qt::Key_End);
    press(Qt::Key_Tab);
    EXPECT_TRUE(onPicker());
    QPointer<QMdiSubWindow> child = m_mainForm->mdiArea()->activeSubWindow();
    ASSERT_TRUE(child);
    pressAndSettle(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(child.isNull() || !child->isVisible());
}

TEST_F(HostWindowByKeys, AfterADeleteTheServerRefusesTheKeysStillMoveAndOpenRecords) {
    openActive(QStringLiteral("zhangsan"), kReviewOff);
    if (HasFatalFailure())
        return;
    for (int step = 0; step < 10 && !m_picker->currentText().startsWith(u"7_"); ++step)
        pressAndSettle(Qt::Key_Down);
    ASSERT_TRUE(m_picker->currentText().startsWith(u"7_")) << m_picker->currentText().toStdString();
    press(Qt::Key_Tab);
    ASSERT_TRUE(onGrid());
    // Record 1 holds this operator's own pending change, which the server does not delete.
    keyToRecord(1);
    const int listedBefore = rows().RecordCount();
    ASSERT_GT(listedBefore, 1);

    KeysIntoDialogs dialogs;
    // The question, then at once the server's refusal: two boxes without events in between.
    dialogs.then([] {
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
    });
    dialogs.then([] { press(Qt::Key_Return); });
    pressAndSettle(Qt::Key_Delete);
    const QStringList seen = dialogs.takeSeen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.first(), QStringLiteral("请确认是否删除当前所选的记录？"));
    EXPECT_EQ(rows().RecordCount(), listedBefore);
    EXPECT_TRUE(onGrid()) << "the keyboard is back on the grid";

    // Down moves off the record (Up when it is the last), Enter views the record reached.
    const bool last = rows().RecNo() == rows().RecordCount();
    pressAndSettle(last ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_NE(currentId(), 1);
    dialogs.then([] { press(Qt::Key_Escape); });
    pressAndSettle(Qt::Key_Return);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－查看")});
    EXPECT_TRUE(onGrid());
    EXPECT_TRUE(dialogs.allTyped());
}

TEST_F(HostWindowByKeys, WithReviewOnAnOperatorWithdrawsAndReviewsWithKeysAlone) {
    openActive(QStringLiteral("lisi"), kReviewOn);
    if (HasFatalFailure())
        return;
    press(Qt::Key_Tab);
    ASSERT_TRUE(onGrid());

    // Every button the tool bar shows has a key, and that key runs the button's action.
    auto* toolBar = m_window->findChild<vcl::TToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    QStringList keys;
    for (auto* button : toolBar->findChildren<vcl::TToolButton*>()) {
        if (!button->isVisibleTo(m_window) || button->Style() == vcl::TToolButton::tbsSeparator)
            continue;
        const vcl::TAction* action = button->Action();
        ASSERT_NE(action, nullptr) << button->objectName().toStdString();
        const QKeyCombination key = vcl::ShortcutKey(action->ShortCut());
        EXPECT_EQ(vcl::FindShortcutAction(m_window, key), action)
            << button->objectName().toStdString();
        keys << action->ShortCut().toString();
    }
    EXPECT_EQ(keys.join(u' '),
              QStringLiteral("Return Ins F2 Del F9 Ctrl+Z F5 Ctrl+E Ctrl+P Ctrl+F4"));

    KeysIntoDialogs dialogs;
    // Ctrl+Z withdraws the operator's own pending change after the question (Tab to OK).
    const QString me = QString::number(userId());
    std::optional<int> mine;
    for (const Listed& row : listed())
        if (row.state >= 2 && row.state <= 4 && row.maker == me) {
            mine = row.id;
            break;
        }
    ASSERT_TRUE(mine) << "the demo data holds a pending change of this operator";
    keyToRecord(*mine);
    dialogs.then([] {
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
    });
    pressAndSettle(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialogs.takeSeen(),
              QStringList{QStringLiteral("请确认是否撤回修改当前所选的记录？")});
    EXPECT_LT(stateOf(*mine).value_or(1), 2) << "withdrawn";
    EXPECT_TRUE(onGrid());

    // F9 opens another operator's modification for review; Enter passes it.
    std::optional<int> modified;
    for (const Listed& row : othersPending())
        if (row.state == 3) {
            modified = row.id;
            break;
        }
    ASSERT_TRUE(modified);
    keyToRecord(*modified);
    dialogs.then([] { press(Qt::Key_Return); });
    pressAndSettle(Qt::Key_F9);
    EXPECT_EQ(dialogs.takeSeen(), QStringList{QStringLiteral("单位业绩报酬－修改复核")});
    EXPECT_EQ(stateOf(*modified), 1);
    EXPECT_TRUE(onGrid());

    // Two neighbouring rows of other operators' changes: Shift+Down picks both, F9 asks once
    // for the batch, Tab to OK and Enter reviews each.
    const QList<Listed> pending = othersPending();
    const QList<Listed> all = listed();
    std::optional<std::pair<int, int>> pair;
    for (qsizetype i = 0; i + 1 < all.size() && !pair; ++i) {
        const auto isPending = [&](const Listed& row) {
            return std::any_of(pending.begin(), pending.end(),
                               [&](const Listed& p) { return p.id == row.id; });
        };
        if (isPending(all.at(i)) && isPending(all.at(i + 1)))
            pair = std::pair(all.at(i).id, all.at(i + 1).id);
    }
    ASSERT_TRUE(pair) << "the demo data lists two other operators' changes one after another";
    keyToRecord(pair->first);
    // The module's own window keeps multi-selection off; a frame made with it on behaves so.
    m_grid->parentWidget()->setProperty("MultiSelect", true);
    settle();
    ASSERT_TRUE(onGrid());
    pressAndSettle(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(currentId(), pair->second);
    dialogs.then([] {
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
    });
    pressAndSettle(Qt::Key_F9);
    EXPECT_EQ(dialogs.takeSeen(),
              QStringList{QStringLiteral("当前选择的记录有2条可复核，请确认是否批量复核通过？")});
    for (int id : {pair->first, pair->second})
        EXPECT_EQ(stateOf(id).value_or(1), 1) << id;
    EXPECT_TRUE(onGrid());
    EXPECT_TRUE(dialogs.allTyped());
}

} // namespace
