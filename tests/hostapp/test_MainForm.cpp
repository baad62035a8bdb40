// The reference host's main form with the real module over the demo database on SQLite: an
// operator opens "业务处理 → 单位业绩报酬", sees the records, changes the account set through
// the host's message, deletes the current record after the question, and, with review on,
// withdraws their own pending change and reviews other operators' changes in one batch; adds a
// record in the record editor and finds it in the list, and reviews one pending modification
// in the editor.

#include "Dllinterface.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "MainForm.h"
#include "data/Decimal.h"
#include "data/Recordset.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TDBGridEh.h"
#include "ui/Messages.h"
#include "ui/ModalDriver.h"
#include "ui/Properties.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"
#include "ui/controls/TToolButton.h"
#include "ui/controls/TTreeView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

using hostapp_test::HostWindow;
using hostapp_test::kReviewOff;
using hostapp_test::kReviewOn;
using hostapp_test::Listed;

/// Answers every message box with OK, keeping its text.
class OkToEveryBox {
public:
    // The handler runs in place of a box waiting for the operator: the text is noted first, then a
    // button is clicked, and the box's own result goes back to the code that asked. An object of
    // this class must therefore exist before the action that raises the question. A dialog that is
    // not a message box gets 0 and leaves no trace in texts.
    OkToEveryBox()
        : m_driver([this](QWidget* dialog) {
              auto* box = qobject_cast<QMessageBox*>(dialog);
              if (!box)
                  return 0;
              texts << box->text();
              // A box without an OK button is answered with the first of its buttons, so the run
              // goes on and the unexpected text shows up in the test's comparison.
              QAbstractButton* ok = box->button(QMessageBox::Ok);
              (ok ? ok : box->buttons().first())->click();
              return box->result();
          }) {}
    // Declared before m_driver, so it is built earlier and destroyed later than the driver whose
    // handler writes to it. The same order matters for the lists in ScriptedEditor.
    QStringList texts;

private:
    vcl::ScopedModalDriver m_driver;
};

/// Runs each record editor through a script, as the operator fills it in, and answers every
/// message box with OK, keeping its text.
class ScriptedEditor {
public:
    // The script is copied into the handler and runs once for each dialog that is not a message
    // box. What it captures by reference must outlive this object, so tests declare those
    // variables first.
    explicit ScriptedEditor(std::function<void(QWidget* editor)> script)
        : m_driver([this, script](QWidget* dialog) {
              if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                  boxes << box->text();
                  QAbstractButton* ok = box->button(QMessageBox::Ok);
                  (ok ? ok : box->buttons().first())->click();
                  return box->result();
              }
              titles << dialog->windowTitle();
              // The dialog is shown and its events are processed before the script runs, because
              // scripts set focus, click with the mouse and ask whether a panel is visible.
              dialog->show();
              QCoreApplication::processEvents();
              script(dialog);
              // The form reports its outcome in the ModalResult property. If the script leaves it
              // at mrNone, for example because OK did not accept the input, the caller gets
              // mrCancel instead of a dialog that stays open forever.
              const int result = dialog->property("ModalResult").toInt();
              return result == vcl::mrNone ? vcl::mrCancel : result;
          }) {}
    QStringList titles;
    QStringList boxes;

private:
    vcl::ScopedModalDriver m_driver;
};

/// Replaces the number in one of the editor's amount fields as the operator types it.
void typeAmount(QWidget* editor, const char* name, const QString& text) {
    // A failed ASSERT leaves only this helper; the calling script carries on with its next line,
    // and the failure is still recorded against the test.
    auto* field = editor->findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(field, nullptr) << name;
    field->setFocus();
    // Selecting the old text makes the first key replace it; otherwise the new digits would be
    // inserted into the number already there.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Ends a script by accepting the editor. As in typeAmount, a missing button ends just this helper,
// and the run then reports whatever ModalResult holds.
void clickOk(QWidget* editor) {
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("BBtnOK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

bool isRed(const QWidget* editor, const char* name) {
    const QObject* control = editor->findChild<QObject*>(QLatin1String(name));
    const QObject* font = vcl::GetObjectProp(control, QStringLiteral("Font"));
    // The colour is compared in VCL order, where the lowest byte is red, so 0x0000FF is pure red;
    // in Qt's RGB order the same number would be blue. A control without a Font object counts as
    // not red.
    return font && vcl::GetPropValue(font, QStringLiteral("Color")).toUInt() == 0x0000FF;
}

TEST_F(HostWindow, TheListShowsTheAccountSetsRecordsAndDeletesTheCurrentOneAfterTheQuestion) {
    open(QStringLiteral("zhangsan"), kReviewOff);
    auto* tree = m_window->findChild<vcl::TTreeView*>(QStringLiteral("tvYwlb"));
    ASSERT_NE(tree, nullptr);
    // The tree is hidden in the window but still has to carry a selected node, whose text is
    // checked next.
    EXPECT_FALSE(tree->isVisibleTo(m_window));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), QStringLiteral("单位业绩报酬"));
    EXPECT_GT(rows().RecordCount(), 0);
    EXPECT_FALSE(button("btnVerify")->isVisibleTo(m_window));

    // The host selects account set 7 (no review required there).
    vcl::SendMessage(m_window, 1594, 9999, 7);
    settle();
    const QList<Listed> inSeven = listed();
    ASSERT_GT(inSeven.size(), 1);
    for (const Listed& row : inSeven)
        ASSERT_EQ(row.book, 7);

    // The second row is taken, which is why more than one row is required above. makeCurrent also
    // settles, so the action's enabled state belongs to this row when it is read.
    const int doomed = inSeven.at(1).id;
    makeCurrent(doomed);
    ASSERT_TRUE(action("acDel")->Enabled());
    OkToEveryBox boxes;
    button("btnDel")->click();
    settle();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请确认是否删除当前所选的记录？")});
    EXPECT_EQ(rows().RecordCount(), inSeven.size() - 1);
    // The count alone would also fit the loss of a different row; a failed Locate shows that the
    // chosen one went.
    EXPECT_FALSE(rows().Locate(QStringLiteral("L_ID"), doomed, {}));
}

TEST_F(HostWindow, TheKeyboardDeletesAndTheCloseButtonClosesTheChildWindow) {
    open(QStringLiteral("zhangsan"), kReviewOff);
    vcl::SendMessage(m_window, 1594, 9999, 7);
    settle();
    const QList<Listed> inSeven = listed();
    ASSERT_GT(inSeven.size(), 1);
    makeCurrent(inSeven.at(1).id);
    {
        OkToEveryBox boxes;
        m_grid->setFocus();
        QTest::keyClick(m_grid, Qt::Key_Delete);
        settle();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请确认是否删除当前所选的记录？")});
    }
    EXPECT_EQ(rows().RecordCount(), inSeven.size() - 1);

    // Closing may delete the child window, so a QPointer tracks it: it turns null on deletion, and
    // the check below accepts either a deleted or a hidden window.
    QPointer<QMdiSubWindow> child = m_mainForm->mdiArea()->activeSubWindow();
    ASSERT_TRUE(child);
    button("btnClose")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child.isNull() || !child->isVisible());
}

TEST_F(HostWindow, WithReviewOnTheMakerWithdrawsAndAnotherOperatorReviewsABatch) {
    open(QStringLiteral("lisi"), kReviewOn);
    // The list gives the maker as text, so the numeric user id is turned into a string for the
    // comparison.
    const QString me = QString::number(userId());
    QList<int> others;
    QList<int> mine;
    for (const Listed& row : listed()) {
        // Keeps states 2, 3 and 4. A row without a state field reads as -1 and is skipped along
        // with 0, 1 and 5.
        if (row.state < 2 || row.state == 5)
            continue;
        (row.maker == me ? mine : others).append(row.id);
    }
    ASSERT_GE(others.size(), 2);
    ASSERT_GE(mine.size(), 1);

    makeCurrent(others.first());
    EXPECT_TRUE(action("acVerify")->Enabled());
    EXPECT_FALSE(action("acUndo")->Enabled());
    EXPECT_FALSE(action("acDel")->Enabled());

    makeCurrent(mine.first());
    EXPECT_TRUE(action("acUndo")->Enabled());
    EXPECT_FALSE(action("acVerify")->Enabled());
    {
        // The inner scope ends this handler before the batch step creates its own, so each set of
        // texts holds just the questions of its step.
        OkToEveryBox boxes;
        button("btnUndo")->click();
        settle();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请确认是否撤回修改当前所选的记录？")});
    }
    // Withdrawn: a pending addition is gone, a pending change shows its current version.
    EXPECT_LT(stateOf(mine.first()).value_or(1), 2);

    // Two other operators' changes picked: one question for both, then each is reviewed.
    makeCurrent(others.at(0));
    // The property is set on the grid's parent widget, and before the Ctrl+click, so that the
    // click adds the second row to the first instead of replacing it.
    m_grid->parentWidget()->setProperty("MultiSelect", true);
    ctrlClickRow(others.at(1));
    ASSERT_TRUE(action("acVerify")->Enabled());
    OkToEveryBox boxes;
    button("btnVerify")->click();
    settle();
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("当前选择的记录有2条可复核，请确认是否批量复核通过？")});
    // Reviewed: an addition or change is current (state 1), a deletion is no longer listed.
    for (int id : {others.at(0), others.at(1)})
        EXPECT_EQ(stateOf(id).value_or(1), 1) << id;
}

TEST_F(HostWindow, AnOperatorAddsARecordInTheEditorAndTheListLandsOnIt) {
    open(QStringLiteral("zhangsan"), kReviewOff);
    vcl::SendMessage(m_window, 1594, 9999, 7);
    settle();
    const int before = rows().RecordCount();
    QString accountSet;
    QString fund;
    // The combo texts are copied out while the editor is open, since the test looks at them only
    // after the click on btnAdd has returned and the dialog has finished.
    ScriptedEditor editor([&](QWidget* dialog) {
        accountSet = dialog->findChild<QComboBox*>(QStringLiteral("cbbztbh"))->currentText();
        fund = dialog->findChild<QComboBox*>(QStringLiteral("cbJJDM"))->currentText();
        typeAmount(dialog, "edtDWSQJE", QStringLiteral("0.123456789"));
        typeAmount(dialog, "edtQyfe", QStringLiteral("1234.5"));
        typeAmount(dialog, "edtQyje", QStringLiteral("987.65"));
        clickOk(dialog);
    });
    button("btnAdd")->click();
    settle();
    EXPECT_EQ(editor.titles, QStringList{QStringLiteral("单位业绩报酬－新建")});
    EXPECT_TRUE(accountSet.startsWith(QStringLiteral("7_"))) << accountSet.toStdString();
    EXPECT_FALSE(fund.isEmpty()) << "the account set's first fund is chosen";
    EXPECT_EQ(editor.boxes, QStringList());

    ASSERT_EQ(rows().RecordCount(), before + 1);
    EXPECT_EQ(rows().FieldByName(QStringLiteral("L_ZTBH"))->AsInteger(), 7);
    EXPECT_TRUE(rows().FieldByName(QStringLiteral("vc_fundname"))->AsString().endsWith(fund));
    // The list stands on the added record, so its fields are read without a Locate. All nine
    // decimals of the first amount must show, while 1234.5 is displayed as 1,234.50.
    EXPECT_EQ(rows().FieldByName(QStringLiteral("EN_DWSQJE"))->DisplayText(),
              QStringLiteral("0.123456789"));
    EXPECT_EQ(rows().FieldByName(QStringLiteral("en_qyfe"))->DisplayText(),
              QStringLiteral("1,234.50"));
    EXPECT_EQ(rows().FieldByName(QStringLiteral("en_qyje"))->DisplayText(),
              QStringLiteral("987.65"));
}

TEST_F(HostWindow, WithReviewOnAReviewerPassesOnePendingModificationInTheEditor) {
    open(QStringLiteral("lisi"), kReviewOn);
    const QString me = QString::number(userId());
    std::optional<int> modified;
    for (const Listed& row : listed())
        if (row.state == 3 && row.maker != me) {
            modified = row.id;
            break;
        }
    ASSERT_TRUE(modified) << "the demo data holds another operator's pending modification";
    makeCurrent(*modified);
    ASSERT_TRUE(action("acVerify")->Enabled());

    // Both flags start false, so the expectations below also fail if no editor was opened.
    bool radioPanel = false;
    bool somethingRed = false;
    ScriptedEditor editor([&](QWidget* dialog) {
        // Visibility has to be read inside the script: once the dialog is closed, isVisible would
        // be false for the panel as well.
        radioPanel = dialog->findChild<QWidget*>(QStringLiteral("VerifyPanel"))->isVisible();
        // One red field is enough, since the test does not fix which of the six values the pending
        // change touches.
        for (const char* name : {"dtpDjrq", "dtpCQRQ", "cbJJDM", "edtDWSQJE", "edtQyfe", "edtQyje"})
            somethingRed |= isRed(dialog, name);
        clickOk(dialog);
    });
    button("btnVerify")->click();
    settle();
    EXPECT_EQ(editor.titles, QStringList{QStringLiteral("单位业绩报酬－修改复核")});
    EXPECT_EQ(editor.boxes, QStringList()) << "no question, and the server accepted";
    EXPECT_TRUE(radioPanel);
    EXPECT_TRUE(somethingRed) << "the pending change differs from the current version";
    // An optional without a value does not equal 1, so a record that dropped out of the list fails
    // here, unlike in the batch test, where value_or(1) lets a missing row pass.
    EXPECT_EQ(stateOf(*modified), 1) << "the modification is the current version now";
}

/// The amounts of record `id` as the server stores them, by their exact digits.
QStringList storedAmounts(int id) {
    QString data;
    QString error;
    // Asks the server directly, bypassing the grid and its display formats, so the comparison is
    // on stored digits.
    const int result = qz::BussinessMethod(
        QStringLiteral("QZTOVRIN_PLUS_VIEW"),
        QStringLiteral("<Params ItemID=\"%1\" Verify=\"0\"/>").arg(id), data, error);
    const ado::RecordsetPtr record = result >= 0 ? qz::XmlToRecordSet(data) : nullptr;
    // On failure the error text becomes the only list item, so the comparison in the test fails
    // and prints the reason.
    if (!record || record->RecordCount() == 0)
        return {error};
    record->MoveFirst();
    QStringList amounts;
    for (const char* field : {"en_dwsqje", "en_qyfe", "en_qyje"})
        amounts << record->Value(QLatin1String(field)).value<ado::Decimal>().toString();
    return amounts;
}

// 9999999999.999999999 has 10 + 9 = 19 significant digits. A double holds about 15 to 17 and would
// round it to 10000000000, so any detour through floating point on the way in or back shows up.
TEST_F(HostWindow, ANineteenDigitAmountSurvivesAnEditOfAnotherField) {
    open(QStringLiteral("zhangsan"), kReviewOff);
    vcl::SendMessage(m_window, 1594, 9999, 7);
    settle();
    {
        ScriptedEditor editor([](QWidget* dialog) {
            typeAmount(dialog, "edtDWSQJE", QStringLiteral("9999999999.999999999"));
            typeAmount(dialog, "edtQyfe", QStringLiteral("123456789012.34"));
            typeAmount(dialog, "edtQyje", QStringLiteral("1"));
            clickOk(dialog);
        });
        button("btnAdd")->click();
        settle();
        ASSERT_EQ(editor.boxes, QStringList());
    }
    // The list stands on the new record.
    const int id = rows().FieldByName(QStringLiteral("L_ID"))->AsInteger();
    ASSERT_EQ(storedAmounts(id),
              (QStringList{QStringLiteral("9999999999.999999999"),
                           QStringLiteral("123456789012.34"), QStringLiteral("1.00")}));

    ScriptedEditor editor([](QWidget* dialog) {
        // Only this amount is typed; the other two must pass from the stored record through the
        // editor and back unchanged.
        typeAmount(dialog, "edtQyje", QStringLiteral("4321.09"));
        clickOk(dialog);
    });
    button("btnEdit")->click();
    settle();
    EXPECT_EQ(editor.titles, QStringList{QStringLiteral("单位业绩报酬－编辑")});
    EXPECT_EQ(editor.boxes, QStringList());
    // The first two strings are the same as before the edit, and only the third moves, from 1.00
    // to 4321.09.
    EXPECT_EQ(storedAmounts(id),
              (QStringList{QStringLiteral("9999999999.999999999"),
                           QStringLiteral("123456789012.34"), QStringLiteral("4321.09")}));
}

} // namespace
