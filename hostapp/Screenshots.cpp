#include "Screenshots.h"

#include "HostSession.h"
#include "HostSettingsBlock.h"
#include "MainForm.h"
#include "Qzexportutils.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TDBGridEh.h"
#include "qzserver/DemoSeed.h"
#include "ui/ModalDriver.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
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

/// Runs the record list's export and the tool bar's print, which the export folder sends into
/// `folder` without a dialog. Answers the files they wrote; a message either shows (a failure)
/// is answered at once, so that nothing waits for a person, and comes back in `messages`.
QStringList runOutputs(QWidget& mainForm, const QDir& folder, QStringList& messages) {
    qz::SetExportFolder(folder.absolutePath());
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    const vcl::ScopedModalDriver answerAtOnce([&messages](QWidget* dialog) {
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        messages << (box ? box->text() : dialog->windowTitle());
        return vcl::mrCancel;
    });
    for (const char* name : {"actExcel", "actReportPrint"}) {
        auto* action = mainForm.findChild<vcl::TAction*>(QLatin1String(name));
        if (!action)
            messages << QStringLiteral("no action %1 to run").arg(QLatin1String(name));
        else
            action->Execute();
    }
    QStringList written;
    for (const QFileInfo& file : folder.entryInfoList(
             {QStringLiteral("*.xlsx"), QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        if (file.lastModified() >= started)
            written << file.filePath();
    return written;
}

/// Makes current the first listed pending modification (state 3) of an operator other than
/// `userId`, which that operator may review; false when none is listed.
bool selectOthersModification(QWidget& mainForm, int userId) {
    auto* grid = mainForm.findChild<vcl::TDBGridEh*>();
    vcl::TDataSet* rows = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!rows)
        return false;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const vcl::TField* state = rows->FindField(QStringLiteral("state"));
        const vcl::TField* maker = rows->FindField(QStringLiteral("vc_llr"));
        if (state && maker && state->AsInteger() == 3 &&
            maker->AsString() != QString::number(userId)) {
            settle();
            return true;
        }
    }
    return false;
}

/// Opens the record editor from the record list's actions as the operator does, one mode after
/// another, and photographs each dialog instead of waiting for a person: a new record, the
/// current record edited and viewed, and, with review on, the review of another operator's
/// pending modification. Answers the pictures written; what went wrong comes back in
/// `messages`.
QStringList photographEditors(QWidget& mainForm, const QDir& folder, bool reviewOn, int userId,
                              QStringList& messages) {
    QStringList written;
    QString file;
    const vcl::ScopedModalDriver photograph([&](QWidget* dialog) {
        if (const auto* box = qobject_cast<QMessageBox*>(dialog)) {
            messages << box->text();
            return vcl::mrCancel;
        }
        dialog->show();
        QCoreApplication::processEvents();
        if (dialog->grab().save(file))
            written << file;
        else
            messages << QStringLiteral("cannot write %1").arg(file);
        return vcl::mrCancel;
    });
    struct Shot {
        const char* file;
        const char* action;
    };
    QList<Shot> shots{
        {"editor-new.png", "acAdd"}, {"editor-edit.png", "acEdit"}, {"editor-view.png", "acOpen"}};
    if (reviewOn) {
        if (selectOthersModification(mainForm, userId))
            shots.append(Shot{"editor-review.png", "acVerify"});
        else
            messages << QStringLiteral("no pending modification of another operator to review");
    }
    for (const Shot& shot : shots) {
        file = folder.filePath(QLatin1String(shot.file));
        auto* action = mainForm.findChild<vcl::TAction*>(QLatin1String(shot.action));
        const qsizetype before = written.size();
        if (action)
            action->Execute();
        if (written.size() == before)
            messages << QStringLiteral("%1 opened no editor").arg(QLatin1String(shot.action));
    }
    return written;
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
    QStringList messages;
    const QStringList outputs = runOutputs(mainForm, folder, messages);
    if (!messages.isEmpty())
        return fail(QStringLiteral("the export or print failed: %1")
                        .arg(messages.join(QStringLiteral("; "))));
    if (outputs.size() != 2)
        return fail(QStringLiteral("the export and print wrote %1").arg(outputs.join(u' ')));
    for (const QString& output : outputs)
        QTextStream(stdout) << output << '\n';
    const QStringList editors = photographEditors(mainForm, folder, options.reviewMode != 3,
                                                  host->session().currentUserID(), messages);
    for (const QString& editor : editors)
        QTextStream(stdout) << editor << '\n';
    if (!messages.isEmpty())
        return fail(QStringLiteral("the record editor did not open in every mode: %1")
                        .arg(messages.join(QStringLiteral("; "))));
    return 0;
}

} // namespace qzhost
