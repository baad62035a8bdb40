// The reference host's main form with the real module over the demo database on SQLite: an
// operator opens "业务处理 → 单位业绩报酬", sees the records, changes the account set through
// the host's message, deletes the current record after the question, and, with review on,
// withdraws their own pending change and reviews other operators' changes in one batch.

#include "HostSession.h"
#include "MainForm.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TDBGridEh.h"
#include "ui/Messages.h"
#include "ui/ModalDriver.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"
#include "ui/controls/TToolButton.h"
#include "ui/controls/TTreeView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kReviewOn = 1;
constexpr int kReviewOff = 3;

/// A row of the list as the rules read it.
struct Listed {
    int id;
    int book;
    int state;
    QString maker;
};

class HostWindow : public testing::Test {
protected:
    /// Opens the demo store, logs `login` in, installs the host services with `reviewMode` and
    /// opens the module's window from the menu, as the operator does.
    void open(const QString& login, int reviewMode) {
        ASSERT_TRUE(m_folder.isValid());
        QString error;
        m_host = qzhost::HostSession::open(m_folder.filePath(QStringLiteral("demo.sqlite")), true,
                                           &error);
        ASSERT_TRUE(m_host) << error.toStdString();
        ASSERT_TRUE(m_host->session().login(login, login + QStringLiteral("-demo"), &error))
            << error.toStdString();
        m_host->installHostServices(reviewMode);
        m_mainForm = std::make_unique<qzhost::MainForm>(QStringLiteral(QZ_MODULE_PATH));
        vcl::Application()->SetMainForm(m_mainForm.get());
        m_mainForm->show();
        m_mainForm->findChild<QAction*>(QStringLiteral("actPerformanceFee"))->trigger();
        settle();
        m_window = vcl::Application()->ActiveMDIChild();
        ASSERT_NE(m_window, nullptr);
        m_grid = m_window->findChild<vcl::TDBGridEh*>();
        ASSERT_NE(m_grid, nullptr);
    }

    void TearDown() override {
        m_mainForm.reset();
        m_host.reset();
    }

    /// Lets posted messages run, then the idle step that enables the actions.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        vcl::Application()->Idle();
    }

    vcl::TDataSet& rows() const { return *m_grid->DataSource()->DataSet(); }
    int userId() const { return m_host->session().currentUserID(); }

    QList<Listed> listed() const {
        QList<Listed> all;
        vcl::TDataSet& data = rows();
        const int at = data.RecNo();
        for (data.First(); !data.Eof(); data.Next()) {
            const vcl::TField* state = data.FindField(QStringLiteral("state"));
            const vcl::TField* maker = data.FindField(QStringLiteral("VC_LLR"));
            all.append({data.FieldByName(QStringLiteral("L_ID"))->AsInteger(),
                        data.FieldByName(QStringLiteral("L_ZTBH"))->AsInteger(),
                        state ? state->AsInteger() : -1, maker ? maker->AsString() : QString()});
        }
        data.SetRecNo(at);
        return all;
    }
    /// The review state of record `id` as listed now; none when it is not listed.
    std::optional<int> stateOf(int id) const {
        for (const Listed& row : listed())
            if (row.id == id)
                return row.state;
        return std::nullopt;
    }
    void makeCurrent(int id) {
        ASSERT_TRUE(rows().Locate(QStringLiteral("L_ID"), id, {}));
        settle();
    }
    vcl::TAction* action(const char* name) const {
        return m_window->findChild<vcl::TAction*>(QString::fromLatin1(name));
    }
    vcl::TToolButton* button(const char* name) const {
        return m_window->findChild<vcl::TToolButton*>(QString::fromLatin1(name));
    }

    /// Ctrl+click on the row `id`, as the operator picks one more row.
    void ctrlClickRow(int id) {
        makeCurrent(id);
        const QModelIndex cell =
            m_grid->model()->index(rows().RecNo() - 1, m_grid->model()->columnCount() - 1);
        static_cast<QTableView*>(m_grid)->scrollTo(cell);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          m_grid->visualRect(cell).center());
        settle();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<qzhost::HostSession> m_host;
    std::unique_ptr<qzhost::MainForm> m_mainForm;
    QWidget* m_window = nullptr;
    vcl::TDBGridEh* m_grid = nullptr;
};

/// Answers every message box with OK, keeping its text.
class OkToEveryBox {
public:
    OkToEveryBox()
        : m_driver([this](QWidget* dialog) {
              auto* box = qobject_cast<QMessageBox*>(dialog);
              if (!box)
                  return 0;
              texts << box->text();
              QAbstractButton* ok = box->button(QMessageBox::Ok);
              (ok ? ok : box->buttons().first())->click();
              return box->result();
          }) {}
    QStringList texts;

private:
    vcl::ScopedModalDriver m_driver;
};

TEST_F(HostWindow, TheListShowsTheAccountSetsRecordsAndDeletesTheCurrentOneAfterTheQuestion) {
    open(QStringLiteral("zhangsan"), kReviewOff);
    auto* tree = m_window->findChild<vcl::TTreeView*>(QStringLiteral("tvYwlb"));
    ASSERT_NE(tree, nullptr);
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

    const int doomed = inSeven.at(1).id;
    makeCurrent(doomed);
    ASSERT_TRUE(action("acDel")->Enabled());
    OkToEveryBox boxes;
    button("btnDel")->click();
    settle();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请确认是否删除当前所选的记录？")});
    EXPECT_EQ(rows().RecordCount(), inSeven.size() - 1);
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

    QPointer<QMdiSubWindow> child = m_mainForm->mdiArea()->activeSubWindow();
    ASSERT_TRUE(child);
    button("btnClose")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child.isNull() || !child->isVisible());
}

TEST_F(HostWindow, WithReviewOnTheMakerWithdrawsAndAnotherOperatorReviewsABatch) {
    open(QStringLiteral("lisi"), kReviewOn);
    const QString me = QString::number(userId());
    QList<int> others;
    QList<int> mine;
    for (const Listed& row : listed()) {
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
        OkToEveryBox boxes;
        button("btnUndo")->click();
        settle();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请确认是否撤回修改当前所选的记录？")});
    }
    // Withdrawn: a pending addition is gone, a pending change shows its current version.
    EXPECT_LT(stateOf(mine.first()).value_or(1), 2);

    // Two other operators' changes picked: one question for both, then each is reviewed.
    makeCurrent(others.at(0));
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

} // namespace
