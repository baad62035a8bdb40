// qzdialoggallery DIR: renders the record editor in each of its modes to PNG files in DIR, for a
// person to look at: a new record, a record edited, a record viewed, and the review of a
// pending modification with its changed values marked red (the pending version and, with the
// other radio button, the current one). The editor runs against canned answers of a small
// stand-in host, so no database is needed. Runs on the offscreen platform when there is no
// display.

#include "HostServices.h"
#include "WindowPicture.h"
#include "data/AdoXml.h"
#include "data/Decimal.h"
#include "data/Recordset.h"
#include "records/QzTOVRIN_PLUS_Edit.h"
#include "ui/ModalDriver.h"
#include "ui/TApplication.h"
#include "ui/controls/TRadioButton.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>
#include <functional>

namespace {

ado::FieldInfo field(const char* name, ado::DataTypeEnum type, int scale = 0) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable;
    if (type == ado::adNumeric) {
        info.precision = 19;
        info.numericScale = scale;
    }
    return info;
}

QVariant decimal(const char* text) {
    return QVariant::fromValue(*ado::Decimal::fromText(text));
}

/// The query answer for the record shown: its current version and a pending modification with
/// another ex-right date and amount.
QString recordAnswer() {
    ado::RecordsetPtr rows = ado::Recordset::Create(
        {field("l_ztbh", ado::adInteger), field("l_type", ado::adInteger),
         field("d_djrq", ado::adDBDate), field("d_cqrq", ado::adDBDate),
         field("vc_fundcode", ado::adVarWChar), field("en_dwsqje", ado::adNumeric, 9),
         field("en_qyfe", ado::adNumeric, 2), field("en_qyje", ado::adNumeric, 2),
         field("l_xgbz", ado::adInteger), field("vc_stamp", ado::adVarWChar)});
    rows->AppendRow({7, 2, QDate(2026, 3, 16), QDate(2026, 3, 17), QStringLiteral("110011"),
                     decimal("1234.123456789"), decimal("1234567.89"), decimal("15000.00"), 1,
                     QVariant()});
    rows->AppendRow({7, 2, QDate(2026, 3, 16), QDate(2026, 3, 18), QStringLiteral("110011"),
                     decimal("1234.123456789"), decimal("1234567.89"), decimal("15432.10"), 3,
                     QStringLiteral("0123456789abcdef0123456789abcdef")});
    return ado::RecordsetToXml(*rows);
}

QString fundAnswer() {
    ado::RecordsetPtr rows =
        ado::Recordset::Create({field("jjdm", ado::adVarWChar), field("jjmc", ado::adVarWChar)});
    rows->AppendRow({QStringLiteral("000001"), QStringLiteral("华夏成长混合")});
    rows->AppendRow({QStringLiteral("110011"), QStringLiteral("易方达中小盘")});
    return ado::RecordsetToXml(*rows);
}

/// A host that answers the editor's queries from the canned record sets above and reports
/// any message box on standard error.
void installStandInHost() {
    qz::HostServices services;
    const QString record = recordAnswer();
    const QString funds = fundAnswer();
    services.businessMethod = [record, funds](const QString& service, const QString&, QString& data,
                                              QString&) {
        if (service == QLatin1String("QZTOVRIN_PLUS_VIEW"))
            data = record;
        else if (service == QLatin1String("QZTOVRIN_PLUS_GetFundCode"))
            data = funds;
        return 0;
    };
    services.currentUserID = [] {
        return 1;
    };
    services.bookGrant = [](int) {
        return 7;
    };
    services.dictionary = [](const QString& name) {
        QList<qz::DictionaryEntry> entries;
        if (name == QStringLiteral("用户账套"))
            entries = {{QStringLiteral("1"), QStringLiteral("演示基金账套")},
                       {QStringLiteral("7"), QStringLiteral("稳健七号账套")}};
        return entries;
    };
    services.databaseDate = [] {
        return vcl::toDateTime(QDate(2026, 3, 16));
    };
    services.messageBox = [](const QString& text, const QString& caption, int) {
        QTextStream(stderr) << "qzdialoggallery: message " << caption << ": " << text << '\n';
        return 1;
    };
    qz::InstallHostServices(std::move(services));
}

/// The module's main window as the editor asks it whether review is on.
class ReviewingWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool IsVerifyEnabled READ IsVerifyEnabled)
public:
    bool IsVerifyEnabled() const { return true; }
};

/// Renders the dialogs that `open` runs modally, in turn, as the files `names`, each under a
/// title bar with its caption as the screen shows it; `prepare` may change each dialog before
/// its picture is taken.
bool render(const QDir& folder, const QStringList& names, const std::function<void()>& open,
            const std::function<void(tovrin::TFrmTOVRIN_PLUS_Edit&, int)>& prepare = {}) {
    bool saved = true;
    int taken = 0;
    const vcl::ScopedModalDriver photograph([&](QWidget* dialog) {
        dialog->show();
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<tovrin::TFrmTOVRIN_PLUS_Edit*>(dialog);
        for (int shot = 0; editor && shot < names.size(); ++shot) {
            if (prepare)
                prepare(*editor, shot);
            QCoreApplication::processEvents();
            saved &= qz::WindowPicture(*dialog).save(folder.filePath(names.at(shot)));
            ++taken;
        }
        return vcl::mrCancel;
    });
    open();
    return saved && taken == names.size();
}

bool renderAll(const QDir& folder) {
    bool saved = true;
    saved &= render(folder, {QStringLiteral("editor-new.png")}, [] {
        QVariant node;
        tovrin::OpenEditorNew(QStringLiteral("7"), node);
    });
    saved &=
        render(folder, {QStringLiteral("editor-edit.png")}, [] { tovrin::OpenEditorEdit(12); });
    saved &=
        render(folder, {QStringLiteral("editor-view.png")}, [] { tovrin::OpenEditorView(12); });

    // Review is on while the main form's active child window says so.
    QWidget mainForm;
    auto* area = new QMdiArea(&mainForm);
    QMdiSubWindow* child = area->addSubWindow(new ReviewingWindow);
    mainForm.show();
    child->show();
    area->setActiveSubWindow(child);
    vcl::Application()->SetMainForm(&mainForm);
    saved &= render(
        folder, {QStringLiteral("editor-review.png"), QStringLiteral("editor-review-original.png")},
        [] { tovrin::OpenEditorVerify(12); },
        [](tovrin::TFrmTOVRIN_PLUS_Edit& editor, int shot) {
            if (shot == 1)
                editor.RadioButton1->click();
        });
    vcl::Application()->SetMainForm(nullptr);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || arguments[1].startsWith(u'-')) {
        QTextStream(stderr) << "usage: qzdialoggallery DIR\n";
        return 2;
    }
    const QDir folder(arguments[1]);
    if (!QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "qzdialoggallery: cannot make " << folder.path() << '\n';
        return 1;
    }
    installStandInHost();
    if (!renderAll(folder)) {
        QTextStream(stderr) << "qzdialoggallery: cannot write the pictures in " << folder.path()
                            << '\n';
        return 1;
    }
    QTextStream(stdout) << "qzdialoggallery: pictures in " << folder.path() << '\n';
    return 0;
}

#include "main.moc"
