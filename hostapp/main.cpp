// qzhost: the reference host application. It opens its server side (the demo SQLite database
// by default, or an application server with --server), logs the operator in, installs the host
// services, creates the shared settings block its modules read and opens the performance-fee module
// from its menu. `qzhost call` runs one business method from the command line; `--screenshot`
// renders the windows to PNG.

#include "AdminMode.h"
#include "CallCommand.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostSettingsBlock.h"
#include "LoginDialog.h"
#include "MainForm.h"
#include "QuitOnSignals.h"
#include "Qzexportutils.h"
#include "Qzwinutils.h"
#include "Screenshots.h"
#include "ui/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>

namespace {

bool hasArgument(int argc, char** argv, std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i)
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0)
                return true;
    return false;
}

bool wantsHelp(int argc, char** argv) {
    return hasArgument(argc, argv, {"--help", "-h"});
}
bool wantsVersion(int argc, char** argv) {
    return hasArgument(argc, argv, {"--version"});
}

QString hostIniFile() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.dir().filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

int showError(const QString& caption, const QString& text) {
    qz::qzMsgBox(text, caption, qz::MB_ICONHAND);
    return 1;
}

/// Logs in from --user and --password-file when both are given, else through the dialog.
bool logIn(qzhost::HostSession& host, const qzhost::HostOptions& options) {
    if (!options.user.isEmpty() && !options.passwordFile.isEmpty()) {
        QString error;
        const auto password = qzhost::ReadPasswordFile(options.passwordFile, &error);
        if (password && host.session().login(options.user, *password, &error))
            return true;
        qz::qzMsgBox(error, QStringLiteral("登录"), qz::MB_ICONEXCLAMATION);
    }
    qzhost::LoginDialog dialog(host.session(), options.user);
    return dialog.Execute();
}

int runWindow(const qzhost::HostOptions& options) {
    std::unique_ptr<qzhost::HostSettingsBlock> settingsBlock;
    try {
        settingsBlock = std::make_unique<qzhost::HostSettingsBlock>(vcl::Application()->Handle());
        settingsBlock->WriteGridColours(qzhost::GridColoursFromIni(hostIniFile()));
    } catch (const std::exception& error) {
        return showError(QStringLiteral("共享设置区"), QString::fromUtf8(error.what()));
    }
    QString error;
    std::unique_ptr<qzhost::HostSession> host;
    if (!options.server.isEmpty()) {
        host = qzhost::HostSession::connect(qzhost::ServerEndpointOf(options), &error);
        if (!host)
            return showError(QStringLiteral("连接服务器"), error);
    } else {
        const QString url =
            options.database.isEmpty() ? qzhost::DefaultDatabasePath() : options.database;
        host = qzhost::HostSession::open(url, qzhost::SeedsDemo(options), &error);
        if (!host)
            return showError(QStringLiteral("打开数据库"), error);
    }
    if (!logIn(*host, options))
        return 0;
    host->installHostServices(options.reviewMode);

    qzhost::MainForm mainForm(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("libqzTOVRIN_PLUS.so")));
    vcl::Application()->SetMainForm(&mainForm);
    mainForm.setWindowTitle(mainForm.windowTitle() + QStringLiteral(" - ") +
                            host->session().currentOperator()->name);
    mainForm.show();
    mainForm.OpenPerformanceFeeWindow();
    const qzhost::QuitOnSignals quitOnSignals;
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    // Only the window and the screenshots need a display: the usage, the version, a call and
    // the administration answer on a machine without one.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (qzhost::NeedsDisplay(words))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qzhost"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QZ_VERSION));

    if (wantsHelp(argc, argv)) {
        QTextStream(stdout) << qzhost::HostUsage();
        return 0;
    }
    if (wantsVersion(argc, argv)) {
        QTextStream(stdout) << "qzhost " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QString error;
    const auto options = qzhost::ParseHostOptions(arguments, hostIniFile(), &error);
    if (!options) {
        QTextStream(stderr) << "qzhost: " << error << "\n\n" << qzhost::HostUsage();
        return 2;
    }
    qz::SetExportFolder(options->exportFolder);
    switch (options->mode) {
    case qzhost::HostOptions::Mode::Call:
        return qzhost::RunCall(*options);
    case qzhost::HostOptions::Mode::Screenshot:
        return qzhost::RunScreenshots(*options);
    case qzhost::HostOptions::Mode::Admin:
        return qzhost::RunAdmin(*options);
    case qzhost::HostOptions::Mode::Window:
        break;
    }
    return runWindow(*options);
}
