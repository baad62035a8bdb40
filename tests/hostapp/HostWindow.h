#pragma once
// The fixture of the end-to-end tests in the reference host: the demo store on SQLite in a
// folder of its own, an operator logged in, the host's main form shown and the module's window
// opened from its menu; with helpers that read the listed rows as the rules read them.

#include "HostSession.h"
#include "MainForm.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TDBGridEh.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"
#include "ui/controls/TToolButton.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace hostapp_test {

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

} // namespace hostapp_test
