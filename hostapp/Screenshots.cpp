#include "Screenshots.h"

#include "EmbeddedLink.h"
#include "HostSession.h"
#include "HostSettingsBlock.h"
#include "MainForm.h"
#include "Qzexportutils.h"
#include "WindowPicture.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "grid/TDBGridEh.h"
#include "qzserver/DemoSeed.h"
#include "ui/ModalDriver.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>

namespace qzhost {

namespace {

struct DemoOperator {
    int id = 0;
    QString login;
    QString password;
};

/// The demo seed's operators with the demo passwords the seed documents.
QList<DemoOperator> demoOperators() {
    QFile seed(qzserver::demoSeedPath());
    if (!seed.open(QIODevice::ReadOnly))
        return {};
    QList<DemoOperator> operators;
    const QJsonArray users =
        QJsonDocument::fromJson(seed.readAll()).object().value(u"users").toArray();
    for (const QJsonValue& user : users)
        operators.append({user.toObject().value(u"id").toInt(),
                          user.toObject().value(u"login").toString(),
                          user.toObject().value(u"password").toString()});
    return operators;
}

/// The operator the pictures are taken for: "lisi", who may edit and review, or else the first
/// of the seed.
std::optional<DemoOperator> photographedOperator(const QList<DemoOperator>& operators) {
    for (const DemoOperator& candidate : operators)
        if (candidate.login == QLatin1String("lisi"))
            return candidate;
    if (operators.isEmpty())
        return std::nullopt;
    return operators.first();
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

/// One dialog expected from an action: its caption, the picture to take of it (none when
/// empty) and how it is answered (mrOk or mrCancel).
struct Shot {
    QString caption;
    QString file;
    int answer = vcl::mrCancel;
};

/// Answers a dialog as the operator would: a message box by a click on its OK or Cancel
/// button (the host library reads the button clicked), any other dialog by its modal result.
int answerDialog(QWidget* dialog, int answer) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
        return answer;
    QAbstractButton* button =
        box->button(answer == vcl::mrOk ? QMessageBox::Ok : QMessageBox::Cancel);
    if (!button)
        button = box->buttons().value(0);
    if (button)
        button->click();
    return answer;
}

/// Pictures of the dialogs the operator meets, written to one folder; what went wrong is
/// collected in `messages`.
class Photographer {
public:
    explicit Photographer(QDir folder) : m_folder(std::move(folder)) {}

    /// Runs `act` while every dialog it opens is photographed and answered in turn as `shots`
    /// lists them. A dialog beyond the list or with another caption, or a list longer than the
    /// dialogs opened, is reported under `what`.
    void run(const QString& what, const QList<Shot>& shots, const std::function<void()>& act) {
        qsizetype next = 0;
        const vcl::ScopedModalDriver photograph([&](QWidget* dialog) {
            if (next >= shots.size()) {
                const auto* box = qobject_cast<QMessageBox*>(dialog);
                messages << QStringLiteral("%1: unexpected %2 \"%3\"")
                                .arg(what, dialog->windowTitle(), box ? box->text() : QString());
                return answerDialog(dialog, vcl::mrCancel);
            }
            const Shot& shot = shots.at(next++);
            if (dialog->windowTitle() != shot.caption)
                messages << QStringLiteral("%1: \"%2\" where \"%3\" was expected")
                                .arg(what, dialog->windowTitle(), shot.caption);
            if (!shot.file.isEmpty())
                take(*dialog, shot.file);
            return answerDialog(dialog, shot.answer);
        });
        act();
        if (next < shots.size())
            messages << QStringLiteral("%1: %2 of %3 dialogs opened")
                            .arg(what)
                            .arg(next)
                            .arg(shots.size());
    }

    /// Photographs `window` as it is shown now into `file` of the folder.
    void take(QWidget& window, const QString& file) {
        window.show();
        QCoreApplication::processEvents();
        const QString path = m_folder.filePath(file);
        if (qz::WindowPicture(window).save(path))
            written << path;
        else
            messages << QStringLiteral("cannot write %1").arg(path);
    }

    QStringList written;
    QStringList messages;

private:
    QDir m_folder;
};

/// The listed rows, read through the grid's data set.
struct ListedRow {
    int id;
    int book;
    int state;
    QString maker;
    QString stamp; // of the pending version, which a withdrawal or review names
};

/// The record list's grid, data set and actions in the module's window.
class RecordList {
public:
    explicit RecordList(QWidget& mainForm)
        : m_mainForm(mainForm), m_grid(mainForm.findChild<vcl::TDBGridEh*>()) {}

    bool isThere() const { return m_grid && dataSet(); }

    vcl::TAction* action(const char* name) const {
        return m_mainForm.findChild<vcl::TAction*>(QLatin1String(name));
    }
    void execute(const char* name) const {
        if (vcl::TAction* found = action(name); found && found->Enabled())
            found->Execute();
    }

    QList<ListedRow> rows() const {
        QList<ListedRow> all;
        vcl::TDataSet& data = *dataSet();
        const int at = data.RecNo();
        const vcl::TField* maker = data.FindField(QStringLiteral("VC_LLR"));
        const vcl::TField* state = data.FindField(QStringLiteral("state"));
        const vcl::TField* stamp = data.FindField(QStringLiteral("vc_stamp"));
        for (data.First(); !data.Eof(); data.Next())
            all.append({data.FieldByName(QStringLiteral("L_ID"))->AsInteger(),
                        data.FieldByName(QStringLiteral("L_ZTBH"))->AsInteger(),
                        state ? state->AsInteger() : 0, maker ? maker->AsString() : QString(),
                        stamp ? stamp->AsString() : QString()});
        data.SetRecNo(at);
        return all;
    }

    /// Makes the row `id` current, as a plain click on it does.
    void makeCurrent(int id) const {
        dataSet()->Locate(QStringLiteral("L_ID"), id, {});
        settle();
    }

    /// Multi-selection as a frame made with `MultiSelect` on offers it (the module's own
    /// window leaves it off); the current row is the first one picked.
    void setMultiSelect(bool on) const {
        m_grid->parentWidget()->setProperty("MultiSelect", on);
        settle();
    }

    /// A Ctrl+click on the row `id`: the operator picks one more row.
    void ctrlClick(int id) const {
        makeCurrent(id);
        const QModelIndex cell =
            m_grid->model()->index(dataSet()->RecNo() - 1, m_grid->model()->columnCount() - 1);
        static_cast<QTableView*>(m_grid)->scrollTo(cell);
        const QPointF at = m_grid->visualRect(cell).center();
        QWidget* viewport = m_grid->viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::ControlModifier);
            QCoreApplication::sendEvent(viewport, &click);
        }
        settle();
    }

private:
    vcl::TDataSet* dataSet() const {
        return m_grid && m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
    }

    QWidget& m_mainForm;
    vcl::TDBGridEh* m_grid;
};

/// Opens the record editor from the record list's actions as the operator does, one mode after
/// another, and photographs each dialog instead of waiting for a person: a new record, the
/// current record edited and viewed, and, with review on, the review of another operator's
/// pending modification.
void photographEditors(const RecordList& list, Photographer& photographer, bool reviewOn,
                       int userId) {
    const auto openEditor = [&](const char* file, const char* action, const QString& mode) {
        photographer.run(QLatin1String(action),
                         {Shot{QStringLiteral("单位业绩报酬－") + mode, QLatin1String(file)}},
                         [&] { list.execute(action); });
    };
    openEditor("editor-new.png", "acAdd", QStringLiteral("新建"));
    openEditor("editor-edit.png", "acEdit", QStringLiteral("编辑"));
    openEditor("editor-view.png", "acOpen", QStringLiteral("查看"));
    if (!reviewOn)
        return;
    for (const ListedRow& row : list.rows())
        if (row.state == 3 && row.maker != QString::number(userId)) {
            list.makeCurrent(row.id);
            openEditor("editor-review.png", "acVerify", QStringLiteral("修改复核"));
            return;
        }
    photographer.messages << QStringLiteral("no pending modification of another operator");
}

/// The first `count` reviewed rows (state 1: every operator with the right may delete them,
/// with review on or off).
QList<int> reviewedRows(const RecordList& list, qsizetype count) {
    QList<int> found;
    for (const ListedRow& row : list.rows())
        if (row.state == 1 && found.size() < count)
            found.append(row.id);
    return found;
}

/// Picks `ids` as the operator does: the first made current with multi-selection switched on,
/// the others by Ctrl+click.
void pickRows(const RecordList& list, const QList<int>& ids) {
    list.makeCurrent(ids.first());
    list.setMultiSelect(true);
    for (qsizetype i = 1; i < ids.size(); ++i)
        list.ctrlClick(ids.at(i));
}

/// The delete questions, single and batch, each answered Cancel.
void photographDeleteQuestions(const RecordList& list, Photographer& photographer) {
    const QList<int> rows = reviewedRows(list, 3);
    if (rows.size() < 3) {
        photographer.messages << QStringLiteral("fewer than three reviewed rows to delete");
        return;
    }
    list.makeCurrent(rows.first());
    photographer.run(QStringLiteral("delete"),
                     {Shot{QStringLiteral("确认删除"), QStringLiteral("question-delete.png")}},
                     [&] { list.execute("acDel"); });
    pickRows(list, rows);
    photographer.run(
        QStringLiteral("batch delete"),
        {Shot{QStringLiteral("批量删除"), QStringLiteral("question-batch-delete.png")}},
        [&] { list.execute("acDel"); });
    list.setMultiSelect(false);
}

/// Review off: a delete in an account set that requires review (3), which the server refuses.
void photographDeleteRefusal(const RecordList& list, Photographer& photographer) {
    constexpr int kReviewedBook = 3;
    for (const ListedRow& row : list.rows())
        if (row.book == kReviewedBook) {
            list.makeCurrent(row.id);
            photographer.run(
                QStringLiteral("refused delete"),
                {Shot{QStringLiteral("确认删除"), QString(), vcl::mrOk},
                 Shot{QStringLiteral("删除数据"), QStringLiteral("refusal.png"), vcl::mrOk}},
                [&] { list.execute("acDel"); });
            return;
        }
    photographer.messages << QStringLiteral("no row of account set %1").arg(kReviewedBook);
}

/// Review on: two other operators' pending changes picked and reviewed as a batch, after the
/// maker of the second has withdrawn it from a session of their own, so that the batch stops
/// at its refusal.
void photographBatchReview(const RecordList& list, Photographer& photographer,
                           const QString& storePath, const QList<DemoOperator>& operators,
                           int userId) {
    QList<ListedRow> picked;
    std::optional<DemoOperator> maker;
    for (const ListedRow& row : list.rows()) {
        if (row.state < 2 || row.state == 5 || row.maker == QString::number(userId))
            continue;
        if (picked.isEmpty()) {
            picked.append(row);
            continue;
        }
        for (const DemoOperator& candidate : operators)
            if (QString::number(candidate.id) == row.maker)
                maker = candidate;
        if (maker) {
            picked.append(row);
            break;
        }
    }
    if (!maker) {
        photographer.messages << QStringLiteral("no two other operators' changes to review");
        return;
    }
    pickRows(list, {picked.at(0).id, picked.at(1).id});

    QString error;
    auto store = OpenStore(storePath, &error);
    if (!store) {
        photographer.messages << error;
        return;
    }
    EmbeddedLink makersSession(std::move(store));
    QString data;
    if (!makersSession.login(maker->login, maker->password, &error) ||
        makersSession.businessMethod(QStringLiteral("QZTOVRIN_PLUS_UNDO"),
                                     QStringLiteral("<Params ItemID=\"%1\" Stamp=\"%2\"/>")
                                         .arg(picked.at(1).id)
                                         .arg(picked.at(1).stamp),
                                     data, error) < 0) {
        photographer.messages << QStringLiteral("the maker could not withdraw: %1").arg(error);
        return;
    }
    photographer.run(
        QStringLiteral("batch review"),
        {Shot{QStringLiteral("批量复核"), QStringLiteral("question-batch-review.png"), vcl::mrOk},
         Shot{QStringLiteral("修改复核"), QStringLiteral("refusal.png"), vcl::mrOk}},
        [&] { list.execute("acVerify"); });
    list.setMultiSelect(false);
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
    const QString storePath = scratch.filePath(QStringLiteral("demo.sqlite"));
    auto host = HostSession::open(storePath, true, &error);
    if (!host)
        return fail(error);
    const QList<DemoOperator> operators = demoOperators();
    const auto demo = photographedOperator(operators);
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
    Photographer photographer(folder);
    photographer.take(mainForm, QStringLiteral("main.png"));
    QStringList messages;
    const QStringList outputs = runOutputs(mainForm, folder, messages);
    if (!messages.isEmpty())
        return fail(QStringLiteral("the export or print failed: %1")
                        .arg(messages.join(QStringLiteral("; "))));
    if (outputs.size() != 2)
        return fail(QStringLiteral("the export and print wrote %1").arg(outputs.join(u' ')));

    const RecordList list(mainForm);
    if (!list.isThere())
        return fail(QStringLiteral("the module's window shows no record list"));
    const bool reviewOn = options.reviewMode != 3;
    const int userId = host->session().currentUserID();
    photographEditors(list, photographer, reviewOn, userId);
    photographDeleteQuestions(list, photographer);
    if (reviewOn)
        photographBatchReview(list, photographer, storePath, operators, userId);
    else
        photographDeleteRefusal(list, photographer);

    for (const QString& written : QStringList(photographer.written) + outputs)
        QTextStream(stdout) << written << '\n';
    if (!photographer.messages.isEmpty())
        return fail(QStringLiteral("not every screen could be photographed: %1")
                        .arg(photographer.messages.join(QStringLiteral("; "))));
    return 0;
}

} // namespace qzhost
