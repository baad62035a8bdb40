#include "Screenshots.h"

#include "HostSession.h"
#include "HostSettingsBlock.h"
#include "MainForm.h"
#include "qzserver/DemoSeed.h"
#include "ui/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace qzhost {

namespace {

struct DemoOperator {
    QString login;
    QString password;
};

/// The first operator of the demo seed who may review, with the demo password the seed
/// documents.
std::optional<DemoOperator> demoOperator() {
    QFile seed(qzserver::demoSeedPath());
    if (!seed.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonArray users =
        QJsonDocument::fromJson(seed.readAll()).object().value(u"users").toArray();
    for (const QJsonValue& user : users) {
        const QString login = user.toObject().value(u"login").toString();
        if (login == QLatin1String("lisi") || users.size() == 1)
            return DemoOperator{login, user.toObject().value(u"password").toString()};
    }
    if (users.isEmpty())
        return std::nullopt;
    return DemoOperator{users.first().toObject().value(u"login").toString(),
                        users.first().toObject().value(u"password").toString()};
}

int fail(const QString& reason) {
    QTextStream(stderr) << "qzhost: " << reason << '\n';
    return 1;
}

/// Lets posted start-up work (the module's own messages) run before a picture is taken, and
/// then the idle step that enables the actions, as the event loop runs it before it waits.
void settle() {
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    vcl::Application()->Idle();
    QCoreApplication::processEvents();
}

} // namespace

int RunScreenshots(const HostOptions& options) {
    const QDir folder(options.screenshotFolder);
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot make %1").arg(folder.path()));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(scratch.errorString()));
    HostSettingsBlock settingsBlock(vcl::Application()->Handle());
    settingsBlock.WriteGridColours(DefaultGridColours());

    QString error;
    auto host = HostSession::open(scratch.filePath(QStringLiteral("demo.sqlite")), true, &error);
    if (!host)
        return fail(error);
    const auto demo = demoOperator();
    if (!demo || !host->session().login(demo->login, demo->password, &error))
        return fail(QStringLiteral("no demo operator can log in: %1").arg(error));
    host->installHostServices(options.reviewMode);

    MainForm mainForm(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("libqzTOVRIN_PLUS.so")));
    vcl::Application()->SetMainForm(&mainForm);
    mainForm.show();
    if (!mainForm.OpenPerformanceFeeWindow())
        return fail(QStringLiteral("the module's window did not open"));
    settle();
    const QString file = folder.filePath(QStringLiteral("main.png"));
    if (!mainForm.grab().save(file))
        return fail(QStringLiteral("cannot write %1").arg(file));
    QTextStream(stdout) << file << '\n';
    return 0;
}

} // namespace qzhost
