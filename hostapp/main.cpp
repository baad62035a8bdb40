// qzhost: the reference host application. It creates the shared settings block its modules
// read, and opens the performance-fee module from its menu.

#include "HostSettingsBlock.h"
#include "MainForm.h"
#include "Qzwinutils.h"
#include "ui/TApplication.h"

#include <QApplication>
#include <QDir>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qzhost"));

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
    return QApplication::exec();
}
