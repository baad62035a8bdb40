// The record editor against a scripted host: each mode's look and the controls open to input,
// the new record preset for its account set, the required input and the date rule, the save
// document with amounts kept digit for digit, the review of a pending modification with its
// red marks, its radio buttons and the stamp it sends back, and the record list opening the
// editor from its node events.

#include "FakeHost.h"
#include "ParamName.h"
#include "Qzxmloperate.h"
#include "controls/TqzComboBook.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "data/AdoXml.h"
#include "data/Decimal.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "dialog/Base_DlgForm.h"
#include "records/QzTOVRIN_PLUS_Edit.h"
#include "records/QzTOVRIN_PLUS_List.h"
#include "ui/Properties.h"
#include "ui/TAction.h"
#include "ui/TApplication.h"
#include "ui/TPanel.h"
#include "ui/TStrings.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TRadioButton.h"
#include "ui/controls/TabOrder.h"

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using tovrin::TFrmTOVRIN_PLUS_Edit;

// The id passed to the view, edit and review openers. It comes back in the expected documents as
// ItemID="12", and the list answer has a row with the same id, so both ways into the editor can
// work on one record.
constexpr int kRecord = 12;
// Ex-right dates are given as day offsets from this date, so the default offset of 2 gives
// 2026-03-18. It differs from the scripted database date, which keeps loaded dates distinct from
// preset ones.
const QDate kRegistered(2026, 3, 16);

// ---- Answers of the scripted host -----------------------------------------------------------

ado::FieldInfo column(const char* name, ado::DataTypeEnum type, int scale = 0) {
    // The scale counts for numeric columns alone and is ignored for the rest. Precision 19 leaves
    // ten integer digits beside nine decimals, just enough for 9999999999.999999999. Columns are
    // nullable because a row may carry no stamp.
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

// The number is built from text and never passes through a double, so nineteen digits survive. The
// result of fromText is dereferenced unchecked, so the text must be a valid decimal.
QVariant decimal(const char* text) {
    return QVariant::fromValue(*ado::Decimal::fromText(text));
}

/// One version of record 12 in account set 7, as the query service answers it.
struct Version {
    // Goes into l_xgbz. Under review, 2 leads to the caption of an addition, 3 to that of a
    // modification, 4 to that of a deletion, and a lone 1 to the plain review caption. Tests set
    // fields with designated initializers, which must follow the declaration order of this struct.
    int flag = 1;
    const char* perUnit = "0.012345678";
    const char* shares = "1000.00";
    const char* amount = "12.35";
    int exRightDays = 2; // after the registration date
    // A null pointer becomes a null column value, not an empty text.
    const char* stamp = nullptr;
    // Type 2 shows as 业绩报酬, the type a new record is preset to; a test uses 0, shown as 分红, to
    // prove that the stored type is kept.
    int type = 2;
};

// Rows keep the order of the list, and that order matters: with review off the editor shows the
// first row. An empty list gives a recordset with columns and no rows.
QString queryAnswer(const QList<Version>& versions) {
    ado::RecordsetPtr rows = ado::Recordset::Create({
        column("l_ztbh", ado::adInteger),
        column("l_type", ado::adInteger),
        column("d_djrq", ado::adDBDate),
        column("d_cqrq", ado::adDBDate),
        column("vc_fundcode", ado::adVarWChar),
        column("en_dwsqje", ado::adNumeric, 9),
        column("en_qyfe", ado::adNumeric, 2),
        column("en_qyje", ado::adNumeric, 2),
        column("l_xgbz", ado::adInteger),
        column("vc_stamp", ado::adVarWChar),
    });
    // Values are matched to the columns by position, so a column added or moved above needs the
    // same change in this row.
    for (const Version& version : versions)
        rows->AppendRow(
            {7, version.type, kRegistered, kRegistered.addDays(version.exRightDays),
             QStringLiteral("F702"), decimal(version.perUnit), decimal(version.shares),
             decimal(version.amount), version.flag,
             version.stamp ? QVariant(QString::fromLatin1(version.stamp)) : QVariant()});
    return ado::RecordsetToXml(*rows);
}

// Two funds are needed to tell the preset from a choice: a new record starts on F701, while the
// loaded record and the second list entry are F702.
QString fundAnswer() {
    ado::RecordsetPtr rows =
        ado::Recordset::Create({column("jjdm", ado::adVarWChar), column("jjmc", ado::adVarWChar)});
    rows->AppendRow({QStringLiteral("F701"), QStringLiteral("七号成长")});
    rows->AppendRow({QStringLiteral("F702"), QStringLiteral("七号稳健")});
    return ado::RecordsetToXml(*rows);
}

// Lets a test check one value of a sent document without pinning the rest of its text.
QString attributeOf(const QString& document, const char* name) {
    return qz::TXMLOperator(document).GetElementAttr(QString(), QLatin1String(name)).toString();
}

// ---- Review on: the main form's active child window says so ----------------------------------

class ReviewingWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool IsVerifyEnabled READ IsVerifyEnabled)
public:
    // Published through Q_PROPERTY, so it can be read by name through Qt's meta-object system by
    // code that doesn't know this class.
    bool IsVerifyEnabled() const { return true; }
};

/// A main form whose active child window publishes IsVerifyEnabled, for its lifetime.
class ReviewOnMainForm {
public:
    // The area is a child of the main form, so the form must be declared, and thereby constructed,
    // first.
    ReviewOnMainForm() : m_area(new QMdiArea(&m_mainForm)) {
        m_mainForm.resize(800, 600);
        m_area->resize(800, 600);
        // addSubWindow wraps the widget in a subwindow that belongs to the area, so neither needs
        // deleting here.
        QMdiSubWindow* child = m_area->addSubWindow(new ReviewingWindow);
        m_mainForm.show();
        child->show();
        // Set explicitly after both windows are shown, because the review switch is looked up on
        // the active child and not on just any child.
        m_area->setActiveSubWindow(child);
        vcl::Application()->SetMainForm(&m_mainForm);
    }
    // The destructor body runs before the members are destroyed, so the application lets go of the
    // form while it still exists. Without this, later tests would find a dangling main form.
    ~ReviewOnMainForm() { vcl::Application()->SetMainForm(nullptr); }

private:
    QWidget m_mainForm;
    // Not deleted by this class; the Qt parent, m_mainForm, owns it.
    QMdiArea* m_area;
};

// ---- What a dialog shows ---------------------------------------------------------------------

/// The names of the bound controls that take input, in tab order.
QString openControls(const TFrmTOVRIN_PLUS_Edit& editor) {
    // The controls are of different classes, so ReadOnly is read by property name. The order of
    // the names is the order of the list below, not one asked of the dialog; a dialog with
    // everything locked gives an empty text.
    QStringList open;
    for (QWidget* control :
         QList<QWidget*>{editor.cbbztbh, editor.cbTYPE, editor.dtpDjrq, editor.dtpCQRQ,
                         editor.cbJJDM, editor.edtDWSQJE, editor.edtQyfe, editor.edtQyje})
        if (!vcl::GetPropValue(control, QStringLiteral("ReadOnly")).toBool())
            open << control->objectName();
    return open.join(u' ');
}

// Font and Color are reached by property name for the same reason as ReadOnly above. A control
// without a Font object counts as not red.
bool isRed(QWidget* control) {
    QObject* font = vcl::GetObjectProp(control, QStringLiteral("Font"));
    return font && vcl::GetPropValue(font, QStringLiteral("Color")).toUInt() == vcl::clRed;
}

/// The bound controls painted red, with their labels, as "control/label" names.
QString redControls(const TFrmTOVRIN_PLUS_Edit& editor) {
    QStringList red;
    for (QWidget* control :
         QList<QWidget*>{editor.cbbztbh, editor.cbTYPE, editor.dtpDjrq, editor.dtpCQRQ,
                         editor.cbJJDM, editor.edtDWSQJE, editor.edtQyfe, editor.edtQyje}) {
        // The label is looked up for its own colour too. A red control whose label is missing or
        // not red is listed with "-", as in "edtQyje/-", so a half-marked pair fails the
        // comparison with the expected text.
        vcl::TLabel* label = dialog::FindCaptionLabel(control);
        if (isRed(control))
            red << control->objectName() + u'/' +
                       (label && label->Font()->Color() == vcl::clRed ? label->objectName()
                                                                      : QStringLiteral("-"));
    }
    return red.join(u' ');
}

/// Replaces the edit's number as the operator types it.
void typeAmount(vcl::TCurrencyEdit* edit, const QString& text) {
    // Selecting everything first makes the keys replace the loaded or preset number; otherwise
    // they would be inserted into it. The keys are sent straight to the edit, so this also works
    // in tests that don't activate the dialog.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

/// Shows the dialog as the active window, so that the focus can move inside it.
void showActive(QWidget* dialog) {
    dialog->show();
    dialog->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so a
    // script that checks the focus or types into the focused widget must come through here first.
    // A failed wait is recorded and the script goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
}

// After a refused OK the modal result is still mrNone, as the dialog would stay open. A scripted
// run has to end with some answer, so that case is turned into a cancel; any other result is
// passed on as the dialog set it.
int finished(const TFrmTOVRIN_PLUS_Edit* editor) {
    return editor->ModalResult() == vcl::mrNone ? vcl::mrCancel : editor->ModalResult();
}

// Googletest builds a new fixture for each test, so recorded calls, message boxes and changed
// answers don't carry over. The constructor scripts a host on which a plain view, edit or new
// record works; a test that needs another answer sets it before opening the dialog.
class RecordEditor : public ::testing::Test {
protected:
    RecordEditor() {
        host.dictionaries.insert(QStringLiteral("用户账套"),
                                 {{QStringLiteral("1"), QStringLiteral("甲")},
                                  {QStringLiteral("7"), QStringLiteral("七")}});
        host.bookGrants = {{1, 7}, {7, 7}};
        // New records take both their dates from here rather than from the computer's clock, which
        // keeps the expected 2026-05-20 stable.
        host.setDatabaseDate(vcl::toDateTime(QDate(2026, 5, 20)));
        // An answer is made of the result code, the returned document and the message text. A
        // negative code with a text, such as {-1, {}, "..."}, plays a refusal by the service.
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_GetFundCode"), {0, fundAnswer(), {}});
        // One version with flag 1, the state of a record with nothing pending.
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"), {0, queryAnswer({Version{}}), {}});
    }

    /// Runs the next dialog through `script`, which answers the modal result; the dialog is
    /// shown first, as a modal run shows it.
    void onDialog(std::function<int(TFrmTOVRIN_PLUS_Edit*)> script) {
        // The script is copied into the queued function because it runs later, inside the opener.
        // Scripts that capture by reference rely on the test's locals still being alive then, so
        // the opener must be called from the same test body.
        host.queueDialog([script](QWidget* dialog) {
            auto* editor = qobject_cast<TFrmTOVRIN_PLUS_Edit*>(dialog);
            // Any other kind of dialog is cancelled without running the script. Tests therefore
            // need some sign that the script ran, such as a flag, a recorded call or a message
            // box.
            if (!editor)
                return vcl::mrCancel;
            editor->show();
            return script(editor);
        });
    }

    // Calls come in the order they were made. Tests assert the size before using first() or
    // last(), which must not be called on an empty list.
    QList<qztest::FakeHost::Call> calls(const char* service) const {
        return host.callsOf(QLatin1String(service));
    }

    qztest::FakeHost host;
};

// ---- Layout ----------------------------------------------------------------------------------

TEST_F(RecordEditor, LaysOutTwoColumnsOfLabelledControlsInTabOrderBetweenHeadAndFoot) {
    // Built directly, without one of the openers, so these are the values set by construction
    // alone: no record is loaded and no mode has been applied.
    TFrmTOVRIN_PLUS_Edit editor;
    EXPECT_EQ(editor.size(), QSize(632, 262));
    EXPECT_EQ(editor.PanelHead->height(), 27);
    EXPECT_EQ(editor.PanelFoot->y(), 221);
    EXPECT_EQ(editor.BBtnOK->pos(), QPoint(440, 6));
    EXPECT_EQ(editor.BBtnCancel->pos(), QPoint(533, 6));
    EXPECT_EQ(editor.VerifyPanel->geometry(), QRect(4, 5, 222, 25));
    EXPECT_EQ(editor.VerifyPanel->parentWidget(), editor.PanelFoot);
    EXPECT_TRUE(editor.VerifyPanel->isHidden());
    EXPECT_TRUE(editor.RadioButton2->Checked());
    EXPECT_EQ(editor.bvl1->y(), 112);

    // The rows are listed in tab order, left column then right column, line by line; the loop
    // below counts on that.
    struct Placed {
        QWidget* control;
        QPoint at;
        const char* label;
    };
    const Placed placed[] = {
        {editor.cbbztbh, {104, 48}, "所属账套"},
        {editor.cbTYPE, {424, 48}, "权益类型"},
        {editor.dtpDjrq, {104, 80}, "登记日"},
        {editor.dtpCQRQ, {424, 80}, "除权日"},
        {editor.cbJJDM, {104, 128}, "基金代码"},
        {editor.edtDWSQJE, {424, 128}, "单位业绩报酬金额"},
        {editor.edtQyfe, {104, 160}, "＊业绩报酬份额"},
        {editor.edtQyje, {424, 160}, "＊业绩报酬金额"},
    };
    // The head takes 0, the eight bound controls 1 to 8 and the foot 9, so a control added between
    // them moves the foot as well.
    EXPECT_EQ(vcl::ControlTabOrder(editor.PanelHead), 0);
    EXPECT_EQ(vcl::ControlTabOrder(editor.PanelFoot), 9);
    int tab = 1;
    for (const Placed& place : placed) {
        const std::string name = place.control->objectName().toStdString();
        EXPECT_EQ(place.control->pos(), place.at) << name;
        EXPECT_EQ(place.control->width(), 200) << name;
        EXPECT_EQ(vcl::ControlTabOrder(place.control), tab++) << name;
        const vcl::TLabel* label = dialog::FindCaptionLabel(place.control);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->Caption(), QString::fromUtf8(place.label)) << name;
        // The label's width depends on the font, so the space between its right edge and the
        // control is held to 1 to 9 pixels instead of an exact value. A label ending at x 98
        // before a control at 104 leaves 6.
        const int gap = place.at.x() - (label->x() + label->width());
        EXPECT_TRUE(gap > 0 && gap < 10) << name << " gap " << gap;
    }
    EXPECT_EQ(editor.cbTYPE->GetValue(), QStringLiteral("2"));
    EXPECT_EQ(editor.cbTYPE->Text(), QStringLiteral("业绩报酬"));
    EXPECT_EQ(editor.cbJJDM->DropDownCount(), 16);
    EXPECT_DOUBLE_EQ(editor.edtQyfe->MaxValue(), 999999999999.99);
    // Both sides are doubles here, and near ten thousand million a double can't hold nine
    // decimals: this literal rounds to 10000000000. The check covers the limit only to that
    // accuracy; the exact digits are tested by ExactAmounts.
    EXPECT_DOUBLE_EQ(editor.edtDWSQJE->MaxValue(), 9999999999.999999999);
    EXPECT_EQ(editor.edtDWSQJE->DecimalPlaces(), 9);
    // Ten integer digits, the decimal point and nine decimals make 20 characters, so the longest
    // value of this field can just be typed.
    EXPECT_EQ(editor.edtDWSQJE->MaxLength(), 20);
    EXPECT_EQ(editor.edtQyje->MaxLength(), 18);
    EXPECT_FALSE(editor.ReviewOn());

    // isVisible() is true only once the dialog itself is shown, which is why these checks wait
    // until now. The earlier ones use isHidden(), which tells a widget's own state before that.
    editor.show();
    EXPECT_TRUE(editor.Bevel2->isVisible()) << "the line above the foot is shown again";
    // The line ends at 217 + 4 = 221, exactly where the foot panel starts.
    EXPECT_EQ(editor.Bevel2->geometry(), QRect(0, 217, 632, 4));
    EXPECT_FALSE(editor.LabelTitle->isVisible());
}

// ---- Modes -----------------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    // Kept as a function so that the dialog opens inside the test body, after the host and the
    // main form are prepared, and not while the table of cases is built.
    std::function<bool()> open;
    bool reviewOn;
    QString caption;
    QString description;
    // When false, the OK caption is not compared, so such a row may leave it empty.
    bool okShown;
    QString okCaption;
    QString cancelCaption;
    // Names joined by blanks in the order openControls gives them; empty means that every bound
    // control is locked.
    QString openControls;
    int entryId;
    // False in all four rows, because the script always cancels.
    bool answer;
};

class EditorMode : public RecordEditor, public testing::WithParamInterface<ModeCase> {};

TEST_P(EditorMode, ShowsItsTitleButtonsAndTheControlsItLetsTheOperatorChange) {
    const ModeCase& row = GetParam();
    // Held outside the if block so that the main form lives until the test ends; the review switch
    // has to be on while the opener runs.
    std::optional<ReviewOnMainForm> reviewOn;
    if (row.reviewOn) {
        reviewOn.emplace();
        // A version with flag 2 is what makes the review dialog present itself as the review of an
        // addition.
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"),
                       {0, queryAnswer({Version{.flag = 2, .stamp = "s2"}}), {}});
    }
    // The expectations sit inside the script. If no dialog opened they would not run, and the
    // opener's false would still match the row, so this flag proves that they did.
    bool shown = false;
    onDialog([&](TFrmTOVRIN_PLUS_Edit* editor) {
        shown = true;
        EXPECT_EQ(editor->Caption(), row.caption);
        EXPECT_EQ(editor->LabelTitle->Caption(), row.caption);
        EXPECT_EQ(editor->LabelDesc->Caption(), row.description);
        EXPECT_EQ(!editor->BBtnOK->isHidden(), row.okShown);
        if (row.okShown) {
            EXPECT_EQ(editor->BBtnOK->Caption(), row.okCaption);
        }
        EXPECT_EQ(editor->BBtnCancel->Caption(), row.cancelCaption);
        EXPECT_EQ(openControls(*editor), row.openControls);
        EXPECT_EQ(editor->cbbztbh->EntryID(), row.entryId);
        EXPECT_TRUE(editor->BBtnCancel->isEnabled());
        EXPECT_EQ(editor->cbbztbh->ValueText(), QStringLiteral("7"));
        return vcl::mrCancel;
    });
    EXPECT_EQ(row.open(), row.answer);
    EXPECT_TRUE(shown);
}

// Must stay in the order of the list in openControls, which is also the tab order; the tab round
// of a new record builds on it too.
const QString kAllControls =
    QStringLiteral("cbbztbh cbTYPE dtpDjrq dtpCQRQ cbJJDM edtDWSQJE edtQyfe edtQyje");

// An existing record opens only its three amounts for editing: account set, type, dates and fund
// stay locked. View and review lock all eight controls, and differ in that a review keeps the OK
// button under another caption.
INSTANTIATE_TEST_SUITE_P(
    RecordEditor, EditorMode,
    testing::Values(
        ModeCase{"View",
                 [] { return tovrin::OpenEditorView(kRecord); },
                 false,
                 QStringLiteral("单位业绩报酬－查看"),
                 QStringLiteral("查看单位业绩报酬"),
                 false,
                 {},
                 QStringLiteral("关闭"),
                 QString(),
                 0,
                 false},
        ModeCase{"New",
                 [] {
                     // The opener needs somewhere to put the new key; the script cancels, so the
                     // value is not looked at.
                     QVariant node;
                     return tovrin::OpenEditorNew(QStringLiteral("7"), node);
                 },
                 false, QStringLiteral("单位业绩报酬－新建"),
                 QStringLiteral("拆分比例＝拆分前的单位净值/拆分后的单位净值"), true,
                 QStringLiteral("确定"), QStringLiteral("取消"), kAllControls, 1, false},
        ModeCase{"Edit", [] { return tovrin::OpenEditorEdit(kRecord); }, false,
                 QStringLiteral("单位业绩报酬－编辑"), QStringLiteral("维护单位业绩报酬记录"), true,
                 QStringLiteral("确定"), QStringLiteral("取消"),
                 QStringLiteral("edtDWSQJE edtQyfe edtQyje"), 1, false},
        ModeCase{"ReviewOfAnAddition", [] { return tovrin::OpenEditorVerify(kRecord); }, true,
                 QStringLiteral("单位业绩报酬－新建复核"), QStringLiteral("复核单位业绩报酬记录"),
                 true, QStringLiteral("复核"), QStringLiteral("取消"), QString(), 0, false}),
    qztest::ParamName());

// ---- A new record ----------------------------------------------------------------------------

TEST_F(RecordEditor, ANewRecordStartsOnItsAccountSetTheAccountingDateAndTheFirstFund) {
    // Nothing is typed here. The checks read the presets alone: account set 7 from the argument,
    // both dates from the database and the first of the two funds.
    QVariant node;
    onDialog([&](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->cbbztbh->ValueText(), QStringLiteral("7"));
        EXPECT_EQ(editor->dtpDjrq->GetDate(), vcl::toDateTime(QDate(2026, 5, 20)));
        EXPECT_EQ(editor->dtpCQRQ->GetDate(), vcl::toDateTime(QDate(2026, 5, 20)));
        EXPECT_EQ(editor->cbTYPE->Text(), QStringLiteral("业绩报酬"));
        EXPECT_EQ(editor->cbJJDM->Items()->Count(), 2);
        EXPECT_EQ(editor->cbJJDM->Text(), QStringLiteral("七号成长"));
        return vcl::mrCancel;
    });
    EXPECT_FALSE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    ASSERT_FALSE(calls("QZTOVRIN_PLUS_GetFundCode").isEmpty());
    // The fund list is asked for with the record's own account set. The last call is compared,
    // since the test doesn't fix how often the list is loaded.
    EXPECT_EQ(calls("QZTOVRIN_PLUS_GetFundCode").last().params,
              QStringLiteral("<Param ztbh=\"7\" />"));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_VIEW").isEmpty()) << "a new record has nothing to load";
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_ADD").isEmpty()) << "cancel sends nothing";
}

struct AddCase {
    const char* name;
    int result;
    bool answer;
    QVariant node;
};

class AddOutcome : public RecordEditor, public testing::WithParamInterface<AddCase> {};

TEST_P(AddOutcome, SendsTheTypedRecordAndHandsBackTheNewKey) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_ADD"), {GetParam().result, {}, {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        // Moves from the preset F701 to F702, so the document shows that the chosen fund is sent
        // and not the preset.
        editor->cbJJDM->SetItemIndex(1);
        typeAmount(editor->edtDWSQJE, QStringLiteral("0.5"));
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        typeAmount(editor->edtQyje, QStringLiteral("2500.5"));
        editor->BBtnOK->Click();
        return finished(editor);
    });
    QVariant node;
    EXPECT_EQ(tovrin::OpenEditorNew(QStringLiteral("7"), node), GetParam().answer);
    EXPECT_EQ(node, GetParam().node);
    ASSERT_EQ(calls("QZTOVRIN_PLUS_ADD").size(), 1);
    // The whole text is compared, so attribute order and spelling count. A record without a key
    // yet goes out as ItemID 0, and amounts go out as typed, 2500.5 without a padded zero. Verify
    // is 0 because no main form turns review on.
    EXPECT_EQ(calls("QZTOVRIN_PLUS_ADD").first().params,
              QStringLiteral("<param ItemID=\"0\" ztbh=\"7\" type=\"2\" cqrq=\"2026-05-20\" "
                             "djrq=\"2026-05-20\" fundcode=\"F702\" dwsqje=\"0.5\" qyfe=\"1000\" "
                             "qyje=\"2500.5\" Verify=\"0\"/>"));
}

// Success takes a positive result. 42 answers true and lands in the node; 0 is written to the node
// too but answers false; -1 answers false and leaves the node the invalid QVariant it was.
INSTANTIATE_TEST_SUITE_P(RecordEditor, AddOutcome,
                         testing::Values(AddCase{"NewKey", 42, true, 42},
                                         AddCase{"KeyZero", 0, false, 0},
                                         AddCase{"Refused", -1, false, QVariant()}),
                         qztest::ParamName());

TEST_F(RecordEditor, ARefusedSaveKeepsTheDialogOpenWithTheServersText) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_ADD"), {-1, {}, QStringLiteral("基金不属于账套")});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        typeAmount(editor->edtQyje, QStringLiteral("25"));
        editor->BBtnOK->Click();
        // mrNone means that the dialog has not closed, so the operator can correct the input; the
        // shares typed before are still there. The finished() call below then ends the scripted
        // run as a cancel.
        EXPECT_EQ(editor->ModalResult(), vcl::mrNone);
        EXPECT_EQ(editor->edtQyfe->Value(), 1000);
        return finished(editor);
    });
    QVariant node;
    EXPECT_FALSE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("基金不属于账套"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("新建数据"));
    EXPECT_EQ(host.boxes().first().flags, 48);
}

TEST_F(RecordEditor, ZeroSharesAreMissingInputAndNothingIsSent) {
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        // The amount is filled in and the shares are left at zero, so the message can only come
        // from the shares. The checks that follow expect the focus on that field and its label in
        // the text, without the leading star.
        typeAmount(editor->edtQyje, QStringLiteral("25"));
        editor->BBtnOK->Click();
        EXPECT_EQ(QApplication::focusWidget(), editor->edtQyfe);
        return finished(editor);
    });
    QVariant node;
    EXPECT_FALSE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("请输入『业绩报酬份额』"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("提示"));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_ADD").isEmpty());
}

// ---- Keyboard only ---------------------------------------------------------------------------

/// The bound control or button that holds the focus, by name (the inner field of a composite
/// control stands for the control).
QString focusedName(const TFrmTOVRIN_PLUS_Edit& editor) {
    // Focus may sit on an inner field of a composite control, so the walk goes up until it meets a
    // named child of the dialog or of the foot. No focus, or reaching the editor itself, gives an
    // empty name.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != &editor;
         widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && widget->parentWidget() &&
            (widget->parentWidget() == &editor || widget->parentWidget() == editor.PanelFoot))
            return widget->objectName();
    return {};
}

TEST_F(RecordEditor, TheKeyboardAloneTabsThroughTheRecordAndPressesOk) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_ADD"), {15, {}, {}});
    QStringList visited;
    onDialog([&](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        editor->cbbztbh->setFocus();
        // Nine stops are expected, from the account set to OK. The limit of ten ends the loop if
        // Tab never gets to OK, and the comparison of visited names then shows where it went.
        for (int step = 0; step < 10; ++step) {
            visited << focusedName(*editor);
            // The keys go to whichever widget has the focus, without the focus and selection calls
            // of typeAmount, so this covers what an operator gets by tabbing alone.
            if (visited.last() == QLatin1String("edtQyfe"))
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1000"));
            if (visited.last() == QLatin1String("edtQyje"))
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
            // Leaves before the next Tab, so that the Return below is pressed on the OK button.
            if (visited.last() == QLatin1String("BBtnOK"))
                break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return finished(editor);
    });
    QVariant node;
    EXPECT_TRUE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    EXPECT_EQ(visited.join(u' '), QStringLiteral("cbbztbh cbTYPE dtpDjrq dtpCQRQ cbJJDM edtDWSQJE "
                                                 "edtQyfe edtQyje BBtnOK"));
    EXPECT_EQ(node, QVariant(15));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_ADD").size(), 1);
    EXPECT_EQ(attributeOf(calls("QZTOVRIN_PLUS_ADD").first().params, "qyje"), QStringLiteral("25"));
}

/// The control or button that holds the focus, by name: a bound control (for its inner
/// field too), a button of the foot or a radio button of the review panel.
QString focusedStop(const TFrmTOVRIN_PLUS_Edit& editor) {
    // Unlike focusedName, this also accepts children of the review panel. Asked about a focused
    // radio button it answers the button's name and not the panel's.
    for (QWidget* widget = QApplication::focusWidget(); widget && widget != &editor;
         widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        if (parent == &editor || parent == editor.PanelFoot || parent == editor.VerifyPanel)
            return widget->objectName();
    }
    return {};
}

/// Tab (forwards) or Shift+Tab (backwards) pressed from the focused control until the focus
/// is back on it: the stops on the way, the start first. A focus that never comes back shows
/// as a long walk that repeats its stops.
QStringList tabRound(const TFrmTOVRIN_PLUS_Edit& editor, bool forwards) {
    const QString start = focusedStop(editor);
    QStringList stops{start};
    // The longest round expected has ten stops, eight controls and two buttons, so 30 steps leave
    // room for any correct round and still end a walk that is caught elsewhere.
    for (int step = 0; step < 30; ++step) {
        // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so the backward step
        // has to be sent that way.
        if (forwards)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        const QString stop = focusedStop(editor);
        // The return to the start ends the round and is not added again; a round of one stop, such
        // as Cancel in a view, gives a list of one name.
        if (stop == start)
            break;
        stops << stop;
    }
    return stops;
}

struct TabRoundCase {
    const char* name;
    std::function<bool()> open;
    // A filled list also switches review on for the case.
    QList<Version> versions; // empty: a record of review off
    QString stops;           // in tab order, from the first
};

class TabRound : public RecordEditor, public testing::WithParamInterface<TabRoundCase> {};

TEST_P(TabRound, ReachesEveryControlOpenToTheKeyboardInTabOrderBothWays) {
    const TabRoundCase& row = GetParam();
    std::optional<ReviewOnMainForm> reviewOn;
    if (!row.versions.isEmpty()) {
        reviewOn.emplace();
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"), {0, queryAnswer(row.versions), {}});
    }
    const QStringList expected = row.stops.split(u' ');
    // Walking backwards begins at the same control and then meets the others in reverse. For
    // "edtQyje BBtnOK BBtnCancel" the result is edtQyje, BBtnCancel, BBtnOK.
    QStringList backwards = expected.mid(1);
    std::reverse(backwards.begin(), backwards.end());
    backwards.prepend(expected.first());
    QStringList forwardRound;
    QStringList backwardRound;
    onDialog([&](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        if (auto* first = editor->findChild<QWidget*>(expected.first()))
            first->setFocus();
        // The second walk starts where the first one ended, which is the first control again if
        // the forward round closed.
        forwardRound = tabRound(*editor, true);
        backwardRound = tabRound(*editor, false);
        return vcl::mrCancel;
    });
    row.open();
    EXPECT_EQ(forwardRound.join(u' '), expected.join(u' '));
    EXPECT_EQ(backwardRound.join(u' '), backwards.join(u' '));
}

// In the review of a modification the radio buttons count as one stop, taken by the checked
// RadioButton2. It comes after the two buttons of the foot, although the panel lies to their left.
INSTANTIATE_TEST_SUITE_P(
    RecordEditor, TabRound,
    testing::Values(TabRoundCase{"New",
                                 [] {
                                     QVariant node;
                                     return tovrin::OpenEditorNew(QStringLiteral("7"), node);
                                 },
                                 {},
                                 kAllControls + QStringLiteral(" BBtnOK BBtnCancel")},
                    TabRoundCase{"Edit",
                                 [] { return tovrin::OpenEditorEdit(kRecord); },
                                 {},
                                 QStringLiteral("edtDWSQJE edtQyfe edtQyje BBtnOK BBtnCancel")},
                    TabRoundCase{"View",
                                 [] { return tovrin::OpenEditorView(kRecord); },
                                 {},
                                 QStringLiteral("BBtnCancel")},
                    TabRoundCase{"ReviewOfAnAddition",
                                 [] { return tovrin::OpenEditorVerify(kRecord); },
                                 {Version{.flag = 2}},
                                 QStringLiteral("BBtnOK BBtnCancel")},
                    TabRoundCase{"ReviewOfAModification",
                                 [] { return tovrin::OpenEditorVerify(kRecord); },
                                 {Version{.flag = 3, .amount = "1.00"}, Version{.flag = 1}},
                                 QStringLiteral("BBtnOK BBtnCancel RadioButton2")}),
    qztest::ParamName());

/// Enter pressed in one of the editor's fields, the amounts filled in: OK is the default
/// button, so the record is sent, whichever field has the focus.
class EnterInAField : public RecordEditor, public ::testing::WithParamInterface<const char*> {};

TEST_P(EnterInAField, PressesOk) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_ADD"), {15, {}, {}});
    QString focused;
    onDialog([&](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        // Being the default button is what lets Enter reach OK from another field.
        EXPECT_TRUE(editor->BBtnOK->Default());
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        typeAmount(editor->edtQyje, QStringLiteral("25"));
        auto* field = editor->findChild<QWidget*>(QLatin1String(GetParam()));
        // An ASSERT can't stand here: it returns without a value, and the script must return the
        // modal result. Scripts therefore use EXPECT and guard the pointer themselves.
        EXPECT_NE(field, nullptr);
        if (field)
            field->setFocus();
        // Noted before Enter is pressed and compared after the run, which shows that the key
        // really went out from the field under test and not from the amount typed last.
        focused = focusedName(*editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return finished(editor);
    });
    QVariant node;
    EXPECT_TRUE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    EXPECT_EQ(focused, QLatin1String(GetParam()));
    EXPECT_EQ(calls("QZTOVRIN_PLUS_ADD").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, EnterInAField,
                         ::testing::Values("cbbztbh", "cbTYPE", "dtpDjrq", "dtpCQRQ", "cbJJDM",
                                           "edtDWSQJE", "edtQyfe", "edtQyje"),
                         [](const auto& row) { return std::string(row.param); });

TEST_F(RecordEditor, EnterOnTheFocusedCancelButtonCancels) {
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        // The amounts are filled in so that the record would pass the input checks. If Return went
        // to the default OK instead of the focused Cancel, a save would be recorded and the test
        // would fail.
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        typeAmount(editor->edtQyje, QStringLiteral("25"));
        editor->BBtnCancel->setFocus();
        QTest::keyClick(editor->BBtnCancel, Qt::Key_Return);
        return finished(editor);
    });
    QVariant node;
    EXPECT_FALSE(tovrin::OpenEditorNew(QStringLiteral("7"), node));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_ADD").isEmpty());
}

TEST_F(RecordEditor, EscClosesTheDialogWithoutSendingAnything) {
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        // Pressed in a field with changed input, so Esc has to get through the amount edit to the
        // dialog instead of stopping at the field.
        QTest::keyClick(editor->edtQyfe, Qt::Key_Escape);
        EXPECT_EQ(editor->ModalResult(), vcl::mrCancel);
        return finished(editor);
    });
    EXPECT_FALSE(tovrin::OpenEditorEdit(kRecord));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_EDIT").isEmpty());
}

// ---- The date rule ---------------------------------------------------------------------------

struct DateCase {
    const char* name;
    int exRightDays; // after the registration date
    bool sent;
};

class DateRule : public RecordEditor, public testing::WithParamInterface<DateCase> {};

TEST_P(DateRule, TheExRightDateMayNotComeBeforeTheRegistrationDate) {
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        showActive(editor);
        // Both dates are set, since a new record would otherwise start with the database date in
        // each.
        editor->dtpDjrq->SetDateTime(vcl::toDateTime(kRegistered));
        editor->dtpCQRQ->SetDateTime(vcl::toDateTime(kRegistered.addDays(GetParam().exRightDays)));
        // With valid amounts the required-input check can't be what stops the save, so the outcome
        // depends on the dates alone.
        typeAmount(editor->edtQyfe, QStringLiteral("1000"));
        typeAmount(editor->edtQyje, QStringLiteral("25"));
        editor->BBtnOK->Click();
        if (!GetParam().sent) {
            // The picker may hand its focus to an inner field, so the picker itself or anything
            // within it is accepted.
            EXPECT_TRUE(editor->dtpCQRQ->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == editor->dtpCQRQ);
        }
        return finished(editor);
    });
    QVariant node;
    tovrin::OpenEditorNew(QStringLiteral("7"), node);
    EXPECT_EQ(calls("QZTOVRIN_PLUS_ADD").size(), GetParam().sent ? 1 : 0);
    if (GetParam().sent) {
        EXPECT_TRUE(host.boxes().isEmpty());
    } else {
        ASSERT_EQ(host.boxes().size(), 1);
        EXPECT_EQ(host.boxes().first().text, QStringLiteral("除权日期不能早于登记日期"));
        EXPECT_EQ(host.boxes().first().caption, QStringLiteral("提示"));
        EXPECT_EQ(host.boxes().first().flags, 64);
    }
}

// Against a registration on 2026-03-16, offset -1 gives 03-15 and is refused, while 0 gives the
// same day and is sent. This pins the comparison: equal dates are allowed.
INSTANTIATE_TEST_SUITE_P(RecordEditor, DateRule,
                         testing::Values(DateCase{"OneDayBefore", -1, false},
                                         DateCase{"SameDay", 0, true},
                                         DateCase{"OneDayAfter", 1, true}),
                         qztest::ParamName());

// The date rule also runs when a review is confirmed, on dates the reviewer can't change. Offset
// -3 puts the ex-right date on 2026-03-13, before 03-16, so no review call goes out and the opener
// answers false.
TEST_F(RecordEditor, AReviewOfStoredDatesThatBreakTheRuleIsRefusedInTheDialog) {
    ReviewOnMainForm reviewOn;
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"),
                   {0, queryAnswer({Version{.flag = 2, .exRightDays = -3, .stamp = "s2"}}), {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        editor->BBtnOK->Click();
        return finished(editor);
    });
    EXPECT_FALSE(tovrin::OpenEditorVerify(kRecord));
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("除权日期不能早于登记日期"));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_VERIFY").isEmpty());
}

// ---- Editing: amounts kept digit for digit --------------------------------------------------

struct ExactCase {
    const char* name;
    const char* perUnit;
    const char* shares;
};

class ExactAmounts : public RecordEditor, public testing::WithParamInterface<ExactCase> {};

TEST_P(ExactAmounts, AnAmountTheOperatorDidNotTouchIsSavedAsItWasLoaded) {
    host.setAnswer(
        QStringLiteral("QZTOVRIN_PLUS_VIEW"),
        {0,
         queryAnswer({Version{.perUnit = GetParam().perUnit, .shares = GetParam().shares}}),
         {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        // Of the three amounts only this one is changed. The other two must come from the loaded
        // decimals and not from a number read back out of the edit.
        typeAmount(editor->edtQyje, QStringLiteral("888.88"));
        editor->BBtnOK->Click();
        return finished(editor);
    });
    EXPECT_TRUE(tovrin::OpenEditorEdit(kRecord));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_VIEW").size(), 1);
    EXPECT_EQ(calls("QZTOVRIN_PLUS_VIEW").first().params,
              QStringLiteral("<Params ItemID=\"12\" Verify=\"0\"/>"));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_EDIT").size(), 1);
    const QString sent = calls("QZTOVRIN_PLUS_EDIT").first().params;
    EXPECT_EQ(attributeOf(sent, "ItemID"), QStringLiteral("12"));
    // Compared as text, because a comparison of doubles would hide a lost last digit.
    EXPECT_EQ(attributeOf(sent, "dwsqje"), QString::fromLatin1(GetParam().perUnit));
    EXPECT_EQ(attributeOf(sent, "qyfe"), QString::fromLatin1(GetParam().shares));
    EXPECT_EQ(attributeOf(sent, "qyje"), QStringLiteral("888.88"));
    EXPECT_EQ(attributeOf(sent, "fundcode"), QStringLiteral("F702"));
    EXPECT_EQ(attributeOf(sent, "cqrq"), QStringLiteral("2026-03-18"));
    EXPECT_EQ(attributeOf(sent, "djrq"), QStringLiteral("2026-03-16"));
}

// A double carries 15 to 17 significant digits, so 9999999999.999999999 would come back as
// 10000000000. The sixteen-digit value lies at the edge of that range, and 0.000000001 would catch
// an amount written in exponent form.
INSTANTIATE_TEST_SUITE_P(
    RecordEditor, ExactAmounts,
    testing::Values(ExactCase{"NineteenDigits", "9999999999.999999999", "999999999999.99"},
                    ExactCase{"SixteenDigits", "1234567.123456789", "123456789012.34"},
                    ExactCase{"TinyFraction", "0.000000001", "0.01"}),
    qztest::ParamName());

// New records are preset to type 2, so a stored type of 0 shows whether the preset overrides it.
// Nothing is changed before OK, and the document must still say 0.
TEST_F(RecordEditor, EditingARecordOfAnotherTypeKeepsItsType) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"),
                   {0, queryAnswer({Version{.type = 0}}), {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->cbTYPE->Text(), QStringLiteral("分红"));
        editor->BBtnOK->Click();
        return finished(editor);
    });
    EXPECT_TRUE(tovrin::OpenEditorEdit(kRecord));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_EDIT").size(), 1);
    EXPECT_EQ(attributeOf(calls("QZTOVRIN_PLUS_EDIT").first().params, "type"), QStringLiteral("0"));
}

// ---- Review ----------------------------------------------------------------------------------

TEST_F(RecordEditor, AReviewOfAModificationMarksWhatChangedAndSendsTheStampShown) {
    ReviewOnMainForm reviewOn;
    // The two versions differ in the amount, 12.35 against 15.00, and in the ex-right date, two
    // days against three. The other bound values are equal, so exactly two controls may turn red.
    host.setAnswer(
        QStringLiteral("QZTOVRIN_PLUS_VIEW"),
        {0,
         queryAnswer({Version{.flag = 1, .amount = "12.35"},
                      Version{.flag = 3, .amount = "15.00", .exRightDays = 3, .stamp = "pend"}}),
         {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_TRUE(editor->ReviewOn());
        EXPECT_EQ(editor->Caption(), QStringLiteral("单位业绩报酬－修改复核"));
        EXPECT_EQ(editor->LabelTitle->Caption(), QStringLiteral("单位业绩报酬－修改复核"));
        EXPECT_FALSE(editor->VerifyPanel->isHidden());
        EXPECT_EQ(redControls(*editor), QStringLiteral("dtpCQRQ/lbl2 edtQyje/lbl_qyje2"));
        // The pending version is the one shown at first, matching RadioButton2 being checked from
        // the start.
        EXPECT_EQ(editor->edtQyje->ExactValue(), *ado::Decimal::fromText("15.00"));

        // Goes over to the stored version: 12.35 and the date two days on. The red marks belong to
        // the difference between the versions, so they must stay while either one is shown.
        editor->RadioButton1->click();
        EXPECT_EQ(editor->edtQyje->ExactValue(), *ado::Decimal::fromText("12.35"));
        EXPECT_EQ(editor->dtpCQRQ->GetDate(), vcl::toDateTime(kRegistered.addDays(2)));
        EXPECT_EQ(redControls(*editor), QStringLiteral("dtpCQRQ/lbl2 edtQyje/lbl_qyje2"));
        editor->RadioButton2->click();
        EXPECT_EQ(editor->edtQyje->ExactValue(), *ado::Decimal::fromText("15.00"));

        // Pressed with the pending version on view again. Its stamp, "pend", must go back with the
        // record id.
        editor->BBtnOK->Click();
        return finished(editor);
    });
    EXPECT_TRUE(tovrin::OpenEditorVerify(kRecord));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_VIEW").size(), 1);
    // With review on the query carries Verify="1" and an Action; the same query from an edit with
    // review off has Verify="0" and none.
    EXPECT_EQ(calls("QZTOVRIN_PLUS_VIEW").first().params,
              QStringLiteral("<Params ItemID=\"12\" Verify=\"1\" Action=\"View\"/>"));
    ASSERT_EQ(calls("QZTOVRIN_PLUS_VERIFY").size(), 1);
    EXPECT_EQ(calls("QZTOVRIN_PLUS_VERIFY").first().params,
              QStringLiteral("<Params ItemID=\"12\" Stamp=\"pend\"/>"));
}

struct ReviewCase {
    const char* name;
    QList<Version> versions;
    QString caption;
    bool radioPanel;
};

class ReviewCaption : public RecordEditor, public testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewCaption, NamesThePendingChange) {
    ReviewOnMainForm reviewOn;
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"), {0, queryAnswer(GetParam().versions), {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->Caption(), GetParam().caption);
        EXPECT_EQ(!editor->VerifyPanel->isHidden(), GetParam().radioPanel);
        // The red marks are checked to be absent wherever there is no pair of versions to switch
        // between, which includes a deletion even though it loads two rows.
        if (!GetParam().radioPanel) {
            EXPECT_EQ(redControls(*editor), QString());
        }
        return vcl::mrCancel;
    });
    EXPECT_FALSE(tovrin::OpenEditorVerify(kRecord));
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_VERIFY").isEmpty());
}

// The modification lists its pending row first and the deletion lists it last, as does the
// modification test above. The caption therefore has to follow the flags and not the position of a
// row.
INSTANTIATE_TEST_SUITE_P(
    RecordEditor, ReviewCaption,
    testing::Values(
        ReviewCase{
            "Addition", {Version{.flag = 2}}, QStringLiteral("单位业绩报酬－新建复核"), false},
        ReviewCase{"Modification",
                   {Version{.flag = 3, .amount = "1.00"}, Version{.flag = 1}},
                   QStringLiteral("单位业绩报酬－修改复核"),
                   true},
        ReviewCase{"Deletion",
                   {Version{.flag = 1}, Version{.flag = 4}},
                   QStringLiteral("单位业绩报酬－删除复核"),
                   false},
        ReviewCase{
            "NothingPending", {Version{.flag = 1}}, QStringLiteral("单位业绩报酬－复核"), false}),
    qztest::ParamName());

// No main form is set, so the review state can't be found. The opener must give up with a message
// before it shows a dialog or queries the record.
TEST_F(RecordEditor, WithReviewOffAReviewOpensNothing) {
    EXPECT_FALSE(tovrin::OpenEditorVerify(kRecord));
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("复核模式错误，未获取到复核模式！"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("复核模式"));
    EXPECT_EQ(host.boxes().first().flags, 16);
    EXPECT_TRUE(host.dialogsShown().isEmpty());
    EXPECT_TRUE(calls("QZTOVRIN_PLUS_VIEW").isEmpty());
}

// The same kind of pair that counts as a modification under review. With review off the flags are
// not used: the amount shown is the first row's 1.00, and the radio panel stays hidden.
TEST_F(RecordEditor, WithReviewOffTwoVersionsAreNotToldApartAndTheFirstIsShown) {
    host.setAnswer(
        QStringLiteral("QZTOVRIN_PLUS_VIEW"),
        {0,
         queryAnswer({Version{.flag = 1, .amount = "1.00"}, Version{.flag = 3, .amount = "2.00"}}),
         {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->edtQyje->Value(), 1.0);
        EXPECT_TRUE(editor->VerifyPanel->isHidden());
        return vcl::mrCancel;
    });
    EXPECT_FALSE(tovrin::OpenEditorView(kRecord));
}

TEST_F(RecordEditor, AFailedQueryStillOpensTheDialog) {
    // The failure is reported in one message box, and the dialog still appears. No script is
    // queued for it, so the captions recorded by the host are the evidence that it was shown.
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_VIEW"), {-1, {}, QStringLiteral("记录不存在")});
    EXPECT_FALSE(tovrin::OpenEditorView(kRecord));
    EXPECT_EQ(host.dialogsShown(), QStringList{QStringLiteral("单位业绩报酬－查看")});
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("获取单位业绩报酬记录"));
}

// ---- Opened from the record list ----------------------------------------------------------

QString listAnswer() {
    // Rows 11 and 12 belong to account set 7 and row 13 to 9. Row 12 carries state 3 and a stamp,
    // which makes it the one to review.
    ado::RecordsetPtr rows = ado::Recordset::Create({
        column("L_ID", ado::adInteger),
        column("L_ZTBH", ado::adInteger),
        column("state", ado::adInteger),
        column("vc_stamp", ado::adVarWChar),
    });
    rows->AppendRow({11, 7, 1, QVariant()});
    rows->AppendRow({12, 7, 3, QStringLiteral("pend")});
    rows->AppendRow({13, 9, 1, QVariant()});
    return ado::RecordsetToXml(*rows);
}

// A plain function with a context pointer, as SetParamProc takes it; the context is unused and
// passed as null. It names two account sets, so a test can see that a new record opens on the
// first, 7.
bool twoAccountSets(void*, QString& params) {
    params = QStringLiteral("<param FundID=\"7,9\" Verify=\"1\"/>");
    return true;
}

class EditorFromList : public RecordEditor {
protected:
    // The frame is created on the window, so the window must be declared before it. The host sits
    // in the base class and is there before the frame and until after it is gone.
    EditorFromList() : frame(new tovrin::TFramTOVRIN_PLUS_List(&window)) {
        frame->SetParamProc(&twoAccountSets, nullptr);
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"), {0, listAnswer(), {}});
        // Loads the rows, so the parameter function and the list answer have to be in place by
        // now.
        frame->RefreshList();
    }

    QWidget window;
    tovrin::TFramTOVRIN_PLUS_List* frame;
};

TEST_F(EditorFromList, AddOpensTheEditorOnTheFirstAccountSetAndLandsOnTheNewRecord) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_ADD"), {14, {}, {}});
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->Mode(), tovrin::emNew);
        EXPECT_EQ(editor->cbbztbh->ValueText(), QStringLiteral("7"));
        typeAmount(editor->edtQyfe, QStringLiteral("10"));
        typeAmount(editor->edtQyje, QStringLiteral("20"));
        editor->BBtnOK->Click();
        return finished(editor);
    });
    // The fixture has already loaded the list once, so the count is taken here and the test looks
    // for exactly one more load after the save.
    const qsizetype loads = host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size();
    frame->acAdd->Execute();
    EXPECT_EQ(calls("QZTOVRIN_PLUS_ADD").size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size(), loads + 1);
}

TEST_F(EditorFromList, OpenAndEditWorkOnTheCurrentRow) {
    // Moves away from the other two rows, so that id 13 in both dialogs can only come from the
    // current row.
    ASSERT_TRUE(frame->ADODataSet1->Locate(QStringLiteral("L_ID"), 13, {}));
    // Scripts are used up in the order they are queued: this one serves acOpen, the next one
    // acEdit. Swapping the two Execute calls below would fail the mode checks.
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->Mode(), tovrin::emView);
        EXPECT_EQ(editor->RecordID(), 13);
        return vcl::mrCancel;
    });
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->Mode(), tovrin::emEdit);
        EXPECT_EQ(editor->RecordID(), 13);
        return vcl::mrCancel;
    });
    frame->acOpen->Execute();
    frame->acEdit->Execute();
    EXPECT_EQ(host.dialogsShown(), (QStringList{QStringLiteral("单位业绩报酬－查看"),
                                                QStringLiteral("单位业绩报酬－编辑")}));
}

TEST_F(EditorFromList, ASingleQualifyingRowIsReviewedInTheEditorWithoutAQuestion) {
    // Needed besides the frame's own review setting below, because the editor asks the main form's
    // active child and refuses to open a review without it.
    ReviewOnMainForm reviewOn;
    host.setAnswer(
        QStringLiteral("QZTOVRIN_PLUS_VIEW"),
        {0,
         queryAnswer({Version{.flag = 1}, Version{.flag = 3, .amount = "2.00", .stamp = "pend"}}),
         {}});
    frame->SetMultiSelect(true);
    frame->SetVerifyEnabled(true);
    frame->acVerify->SetEnabled(true);
    // Stands in for the operator's selection and names record 12, the row with the pending change;
    // the editor must then open on that id.
    frame->MultiSelectAction = listframe::TMultiSelectAction(
        frame, [](listframe::TBaseListFrame*, QVariant& selects, const QString&) {
            selects = QVariantList{1, 12, QVariant(), QVariant()};
        });
    onDialog([](TFrmTOVRIN_PLUS_Edit* editor) {
        EXPECT_EQ(editor->Mode(), tovrin::emVerify);
        EXPECT_EQ(editor->RecordID(), 12);
        editor->BBtnOK->Click();
        return finished(editor);
    });
    const qsizetype loads = host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size();
    frame->acVerify->Execute();
    EXPECT_TRUE(host.boxes().isEmpty()) << "no question for a single review";
    // A confirmed review reloads the list once, as a saved new record does.
    EXPECT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size(), loads + 1);
    ASSERT_EQ(calls("QZTOVRIN_PLUS_VERIFY").size(), 1);
    EXPECT_EQ(calls("QZTOVRIN_PLUS_VERIFY").first().params,
              QStringLiteral("<Params ItemID=\"12\" Stamp=\"pend\"/>"));
}

} // namespace

#include "test_QzTOVRIN_PLUS_Edit.moc"
