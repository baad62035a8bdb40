/*
 * Provides the main window with an MDI area and a menu whose action opens a window from a
 * separately loaded module. The module is loaded on first use and then kept; its exported function
 * is looked up by name and returns a widget, which the MDI area takes in as a child window.
 */
#include "MainForm.h"

#include "ModuleLoader.h"
#include "Qzwinutils.h"
#include "qzTOVRIN_PLUS.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace qzhost {

MainForm::MainForm(QString modulePath, QWidget* parent)
    : QMainWindow(parent), m_modulePath(std::move(modulePath)), m_mdiArea(new QMdiArea(this)) {
    setWindowTitle(QStringLiteral("基金估值核算系统"));
    resize(1280, 800);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    QMenu* business = menuBar()->addMenu(QStringLiteral("业务处理(&B)"));
    QAction* open = business->addAction(QStringLiteral("单位业绩报酬(&P)"));
    open->setObjectName(QStringLiteral("actPerformanceFee"));
    connect(open, &QAction::triggered, this, [this] { OpenPerformanceFeeWindow(); });
    business->addSeparator();
    QAction* quit = business->addAction(QStringLiteral("退出(&X)"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

MainForm::~MainForm() {
    // The module's windows die before the module is finalised.
    qDeleteAll(m_mdiArea->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly));
}

// Loads at most once. After a failure m_module stays empty, so the next menu click tries again.
bool MainForm::ensureModuleLoaded() {
    if (m_module)
        return true;
    QString error;
    m_module = qz::LoadModule(m_modulePath, &error);
    if (!m_module)
        qz::qzMsgBox(error, QStringLiteral("加载模块失败"), qz::MB_ICONHAND);
    return static_cast<bool>(m_module);
}

bool MainForm::OpenPerformanceFeeWindow() {
    if (!ensureModuleLoaded())
        return false;
    // The cast is unchecked: ShowTovrinPlusProc must match the exported function's parameters and
    // calling convention exactly.
    const auto show =
        reinterpret_cast<ShowTovrinPlusProc>(m_module->procAddress("SHOW_TOVRIN_PLUS"));
    if (!show) {
        qz::qzMsgBox(QStringLiteral("模块没有提供 SHOW_TOVRIN_PLUS"),
                     QStringLiteral("加载模块失败"), qz::MB_ICONHAND);
        return false;
    }
    std::int32_t result = 0;
    QWidget* window = show(u"", 0, &result);
    QMdiSubWindow* child = m_mdiArea->addSubWindow(window);
    // Closing the child window deletes it together with the module's widget inside, instead of
    // merely hiding it.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->resize(window->size());
    child->show();
    m_mdiArea->setActiveSubWindow(child);
    return true;
}

} // namespace qzhost
