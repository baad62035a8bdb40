// qzdialoggallery DIR: renders a dialog built on the base dialog form and laid out like the
// record editor to PNG files in DIR, for a person to look at: editable with a record loaded,
// the whole dialog read-only, and with the values that differ from another version of the
// record marked red. Runs on the offscreen platform when there is no display.

#include "controls/TqzComboBoxValue.h"
#include "controls/TqzCustomComboBox.h"
#include "controls/TqzfDateTimePicker.h"
#include "data/Recordset.h"
#include "dialog/Base_DlgForm.h"
#include "ui/TPanel.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TLabel.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

namespace {

ado::FieldInfo field(const char* name, ado::DataTypeEnum type) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable;
    return info;
}

/// One performance-fee record with the given amounts and ex-right date.
ado::RecordsetPtr record(const QDate& exRight, const char* perUnit, const char* shares,
                         const char* amount) {
    ado::RecordsetPtr rows = ado::Recordset::Create(
        {field("l_ztbh", ado::adInteger), field("l_type", ado::adInteger),
         field("d_djrq", ado::adDBDate), field("d_cqrq", ado::adDBDate),
         field("vc_fundcode", ado::adVarWChar), field("en_dwsqje", ado::adNumeric),
         field("en_qyfe", ado::adNumeric), field("en_qyje", ado::adNumeric)});
    rows->AppendRow(
        {1, 2, QDate(2026, 3, 16), exRight, QStringLiteral("110011"), perUnit, shares, amount});
    rows->MoveFirst();
    return rows;
}

/// The dialog: two columns of controls at the record editor's places, each named by a
/// right-aligned label a few pixels to its left.
class EditorLikeDialog : public dialog::TBaseDialogForm {
public:
    EditorLikeDialog() {
        resize(632, 262);
        QFont formFont = font();
        formFont.setPixelSize(13);
        setFont(formFont);
        PanelHead->SetHeight(27);
        BBtnOK->move(440, 6);
        BBtnCancel->move(533, 6);
        Bevel2->SetShape(vcl::TBevel::bsBottomLine);
        Bevel2->SetHeight(4);

        auto* accountSet = new qz::TqzCustomComboBox(this);
        accountSet->AddEntry(QStringLiteral("1_演示基金账套"), QStringLiteral("1"));
        accountSet->AddEntry(QStringLiteral("2_另一账套"), QStringLiteral("2"));
        auto* type = new qz::TqzComboBoxValue(this);
        type->AddItemValue(QStringLiteral("业绩报酬"), QStringLiteral("2"));
        auto* registered = new qz::TqzfDateTimePicker(this);
        auto* exRight = new qz::TqzfDateTimePicker(this);
        auto* fund = new qz::TqzComboBoxValue(this);
        fund->AddItemValue(QStringLiteral("华夏成长混合"), QStringLiteral("000001"));
        fund->AddItemValue(QStringLiteral("易方达中小盘"), QStringLiteral("110011"));
        perUnit = newAmount(",0.0000#####;-,0.0000#####", 9);
        shares = newAmount(",0.00", 2);
        amount = newAmount(",0.00", 2);

        struct Place {
            QWidget* control;
            const char* caption;
            int left;
            int top;
        };
        const Place places[] = {
            {accountSet, "所属账套", 104, 48},    {type, "权益类型", 424, 48},
            {registered, "登记日", 104, 80},      {exRight, "除权日", 424, 80},
            {fund, "基金代码", 104, 128},         {perUnit, "单位业绩报酬金额", 424, 128},
            {shares, "＊业绩报酬份额", 104, 160}, {amount, "＊业绩报酬金额", 424, 160},
        };
        for (const Place& place : places) {
            place.control->setGeometry(place.left, place.top, 200, 21);
            // Sized to its caption, ending six pixels before the control.
            auto* caption = new vcl::TLabel(this);
            caption->SetCaption(QString::fromUtf8(place.caption));
            caption->move(place.left - 6 - caption->width(), place.top + 3);
            bound.append(place.control);
        }
        auto* line = new vcl::TBevel(this);
        line->SetShape(vcl::TBevel::bsBottomLine);
        line->setGeometry(8, 112, 616, 4);
        fields = QStringList{QStringLiteral("l_ztbh"),      QStringLiteral("l_type"),
                             QStringLiteral("d_djrq"),      QStringLiteral("d_cqrq"),
                             QStringLiteral("vc_fundcode"), QStringLiteral("en_dwsqje"),
                             QStringLiteral("en_qyfe"),     QStringLiteral("en_qyje")};
        AfterConstruction();
    }

    void showAs(const QString& title, const QString& description) {
        SetCaption(title);
        LabelDesc->SetCaption(description);
        show();
        // The editor shows its bottom line again after the base form's show step.
        Bevel2->SetVisible(true);
    }

    vcl::TCurrencyEdit* perUnit;
    vcl::TCurrencyEdit* shares;
    vcl::TCurrencyEdit* amount;
    QList<QObject*> bound;
    QStringList fields;

private:
    vcl::TCurrencyEdit* newAmount(const char* format, int decimals) {
        auto* edit = new vcl::TCurrencyEdit(this);
        edit->SetDecimalPlaces(decimals);
        edit->SetDisplayFormat(QString::fromLatin1(format));
        edit->SetFormatOnEditing(true);
        return edit;
    }
};

bool save(QWidget* dialog, const QDir& folder, const char* name) {
    return dialog->grab().save(folder.filePath(QString::fromLatin1(name)));
}

bool render(const QDir& folder) {
    const ado::RecordsetPtr loaded =
        record(QDate(2026, 3, 18), "1234.123456789", "1234567.89", "15432.10");
    bool saved = true;
    {
        EditorLikeDialog editable;
        editable.LoadControls(*loaded, editable.bound, editable.fields);
        editable.showAs(QStringLiteral("单位业绩报酬－编辑"),
                        QStringLiteral("维护单位业绩报酬记录"));
        saved &= save(&editable, folder, "dialog-editable.png");
    }
    {
        EditorLikeDialog readOnly;
        readOnly.LoadControls(*loaded, readOnly.bound, readOnly.fields);
        readOnly.SetFormReadOnly();
        readOnly.BBtnOK->SetVisible(false);
        readOnly.BBtnCancel->SetCaption(QStringLiteral("关闭"));
        readOnly.showAs(QStringLiteral("单位业绩报酬－查看"), QStringLiteral("查看单位业绩报酬"));
        saved &= save(&readOnly, folder, "dialog-readonly.png");
    }
    {
        // A pending change shown against the current version: other ex-right date and amount.
        EditorLikeDialog changed;
        changed.LoadControls(*loaded, changed.bound, changed.fields);
        changed.SetFormReadOnly();
        changed.BBtnOK->SetCaption(QStringLiteral("复核"));
        changed.MarkChangedControls(
            *record(QDate(2026, 3, 17), "1234.123456789", "1234567.89", "15000.00"), changed.bound,
            changed.fields);
        changed.showAs(QStringLiteral("单位业绩报酬－复核"),
                       QStringLiteral("复核单位业绩报酬记录"));
        saved &= save(&changed, folder, "dialog-changed.png");
    }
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
    if (!render(folder)) {
        QTextStream(stderr) << "qzdialoggallery: cannot write the pictures in " << folder.path()
                            << '\n';
        return 1;
    }
    QTextStream(stdout) << "qzdialoggallery: pictures in " << folder.path() << '\n';
    return 0;
}
