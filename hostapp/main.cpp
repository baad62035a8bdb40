// qzhost: the reference host application. It creates the shared settings block its modules
// read, and opens the performance-fee module from its menu.

#include "HostSettingsBlock.h"
#include "MainForm.h"
#include "Qzwinutils.h"
#include "ui/TApplication.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qzhost"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("The reference host of the performance-fee module."));
    options.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the main window with the module's window to DIR/main.png and exit."),
        QStringLiteral("DIR"));
    options.addOption(screenshot);
    options.process(app);

    std::unique_ptr<qzhost::HostSettingsBlock> settingsBlock;
    try {
        settingsBlock = std::make_unique<qzhost::HostSettingsBlock>(vcl::Application()->Handle());
        settingsBlock->WriteGridColours(qzhost::DefaultGridColours());
    } catch (const std::exception& error) {
        qz::qzMsgBox(QString::fromLocal8Bit(error.what()), QStringLiteral("共享设置区"),
                     qz::MB_ICONHAND);
        return 1;
    }

    qzhost::MainForm mainForm(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("libqzTOVRIN_PLUS.so")));
    vcl::Application()->SetMainForm(&mainForm);
    mainForm.show();
    mainForm.OpenPerformanceFeeWindow();
    if (options.isSet(screenshot)) {
        // Let the module's posted start-up messages run before the picture is taken.
        QTimer::singleShot(500, &mainForm, [&] {
            const QDir folder(options.value(screenshot));
            const QString file = folder.filePath(QStringLiteral("main.png"));
            const bool saved = folder.mkpath(QStringLiteral(".")) && mainForm.grab().save(file);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
