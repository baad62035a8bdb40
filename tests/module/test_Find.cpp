// Find on the list frame: the filter condition dialog (rows, comparisons per type, growth,
// remembered conditions in the host's ini file) and the walk that deletes every record failing
// a condition, driven through a scripted dialog as a user fills it in.

#include "FakeHost.h"
#include "QtPrinters.h"
#include "Qziniutils.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "listframe/BaseListFrame_Select.h"
#include "listframe/Base_ListFrame.h"
#include "sys/TDateTime.h"
#include "sys/TIniFile.h"
#include "ui/controls/TButton.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TEdit.h"

#include <QDate>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using listframe::TSelectForm;

/// The host's ini file for the length of a test, removed again at its end.
class HostIni {
public:
    // Removed before the test as well as after, so conditions left behind by an aborted run cannot
    // reach the dialog.
    HostIni() { QFile::remove(qz::IniFilename()); }
    ~HostIni() { QFile::remove(qz::IniFilename()); }
    // An empty file is enough to switch the remembering on: the dialog restores and saves only
    // when the file exists. A failed ASSERT here leaves create() alone, not the test that called
    // it.
    void create() {
        QFile file(qz::IniFilename());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    vcl::TIniFile ini() const { return vcl::TIniFile(qz::IniFilename()); }
};

/// A dialog offering fields A (string), N (number) and D (date), as the frame prepares it.
std::unique_ptr<TSelectForm> preparedDialog(const QStringList& names = {"A", "N", "D"},
                                            const QStringList& types = {"string", "number",
                                                                        "date"}) {
    std::unique_ptr<TSelectForm> dialog(vcl::CreateForm<TSelectForm>());
    // Every row's field box is filled up front, including rows not yet on view, because
    // ToolButton1Click brings rows in later without refilling their lists.
    for (qz::TqzComboBoxValue* field : dialog->zd) {
        for (const QString& name : names)
            field->AddItemValue(name + QStringLiteral("列"), name);
        field->SetItemIndex(0);
    }
    // The types run parallel to the offered names: entry k describes the k-th item of each field
    // box. They have to be in place before zd1Change, which chooses the comparisons and the editor
    // from the type of the selected field.
    dialog->FieldTypes = types;
    dialog->zd1Change(dialog.get());
    return dialog;
}

QStringList captions(const qz::TqzComboBoxValue& box) {
    return box.Items()->toStringList();
}

TEST(FilterDialog, EachTypeOffersItsComparisonsAndItsEditor) {
    qztest::FakeHost host;
    auto dialog = preparedDialog();
    EXPECT_EQ(dialog->height(), 150);
    EXPECT_EQ(captions(*dialog->tj[0]),
              (QStringList{"", "等于", "不等于", "开头是", "结尾是", "包含", "不包含"}));
    // The blank entry stands first in the list, yet the preselected code is 0, which is 等于. An
    // untouched row therefore tests for equality; the blank comparison has its own code, 99.
    EXPECT_EQ(dialog->tj[0]->GetValue(), QStringLiteral("0"));
    dialog->ToolButton1Click(dialog->ToolButton1);
    EXPECT_EQ(dialog->ConditionCount, 2);
    // Setting the value is all the test does, so the change of field must by itself swap the
    // comparison list and the editor of that row.
    dialog->zd[1]->SetValue(QStringLiteral("N"));
    EXPECT_EQ(captions(*dialog->tj[1]), (QStringList{"", "等于", "不等于", "大于", "小于"}));
    EXPECT_EQ(dialog->tj[1]->GetValue(), QStringLiteral("0"));
    // isVisibleTo asks whether the editor would show if the dialog did. The dialog has not been
    // shown here, so isVisible would be false for every editor.
    EXPECT_TRUE(dialog->cEdit[1]->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Edit[1]->isVisibleTo(dialog.get()));
    // 1000 is only a marker: if it is still there after the switch to D, the switch did not reset
    // the date.
    dialog->dEdit[1]->SetDateTime(1000);
    dialog->zd[1]->SetValue(QStringLiteral("D"));
    EXPECT_TRUE(dialog->dEdit[1]->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->cEdit[1]->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->dEdit[1]->Checked());
    EXPECT_NE(dialog->dEdit[1]->DateTime(), 1000) << "reset to the accounting date";
}

TEST(FilterDialog, GrowsAboutItsCentreUpToTenRows) {
    qztest::FakeHost host;
    auto dialog = preparedDialog();
    const int top = dialog->y();
    for (int added = 1; added <= 9; ++added)
        dialog->ToolButton1Click(dialog->ToolButton1);
    EXPECT_EQ(dialog->ConditionCount, 10);
    EXPECT_EQ(dialog->height(), 150 + 9 * 30);
    // Half of each 30 pixel step goes above the old top: nine added rows make the dialog 270
    // higher and move it up by 135, which keeps its centre in place.
    EXPECT_EQ(dialog->y(), top - 9 * 15);
    EXPECT_FALSE(dialog->ToolButton1->isEnabled());
}

TEST(FilterDialog, WithoutTheIniFileNothingIsRestoredOrCreated) {
    qztest::FakeHost host;
    // create() is not called, so there is no file either when the dialog is shown or when OK is
    // clicked.
    HostIni ini;
    auto dialog = preparedDialog();
    // Showing the dialog is what restores the saved rows, so anything to be restored has to be in
    // the file before this call.
    dialog->show();
    dialog->BBtnOKClick(dialog.get());
    EXPECT_EQ(dialog->ConditionCount, 1);
    EXPECT_FALSE(QFile::exists(qz::IniFilename()));
}

TEST(FilterDialog, RestoresTheOfferedSavedRowsAndSavesWhatOkSees) {
    qztest::FakeHost host;
    HostIni file;
    file.create();
    vcl::TIniFile ini = file.ini();
    const QString section = QStringLiteral("LastSelect");
    ini.WriteInteger(section, QStringLiteral("iCount"), 4);
    // Each entry is field, comparison code and value. "X" and "" are not offered, so saved rows 2
    // and 4 close up into dialog rows 0 and 1.
    const char* const saved[][3] = {
        {"X", "0", "gone"}, {"A", "4", "基金"}, {"", "0", ""}, {"N", "6", "100.5"}};
    for (int k = 1; k <= 4; ++k) {
        // Keys in the file count from 1, while the dialog's arrays count from 0.
        ini.WriteString(section, QStringLiteral("FieldName%1").arg(k),
                        QString::fromUtf8(saved[k - 1][0]));
        ini.WriteString(section, QStringLiteral("FieldTJ%1").arg(k),
                        QString::fromUtf8(saved[k - 1][1]));
        ini.WriteString(section, QStringLiteral("FieldValue%1").arg(k),
                        QString::fromUtf8(saved[k - 1][2]));
    }
    auto dialog = preparedDialog();
    dialog->show();
    ASSERT_EQ(dialog->ConditionCount, 2) << "rows naming no offered field are skipped";
    EXPECT_EQ(dialog->zd[0]->GetValue(), QStringLiteral("A"));
    EXPECT_EQ(dialog->tj[0]->GetValue(), QStringLiteral("4"));
    EXPECT_EQ(dialog->Edit[0]->Text(), QStringLiteral("基金"));
    EXPECT_EQ(dialog->zd[1]->GetValue(), QStringLiteral("N"));
    EXPECT_EQ(dialog->tj[1]->GetValue(), QStringLiteral("6"));
    // The saved value is text; because N is a number field it comes back through the number
    // editor, not through Edit.
    EXPECT_DOUBLE_EQ(dialog->cEdit[1]->Value(), 100.5);
    EXPECT_EQ(dialog->height(), 150 + 30);

    // Edited after the restore, so that the file can only hold the new text if OK reads the
    // editors again.
    dialog->Edit[0]->SetText(QStringLiteral("成长"));
    dialog->BBtnOKClick(dialog.get());
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("iCount"), 0), 2);
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("FieldName1"), {}), QStringLiteral("A"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("FieldValue1"), {}), QStringLiteral("成长"));
    // This key held 基金 before. The second row now on view overwrites it, and the number is written
    // as 100.5, without the trailing zero that the editor displays.
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("FieldValue2"), {}), QStringLiteral("100.5"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("FieldName4"), {}), QStringLiteral("N"))
        << "keys past the new count stay";
}

TEST(FilterDialog, AnOkWithOneRowAfterThreeLeavesTheOldKeysAndADateComesBackTicked) {
    qztest::FakeHost host;
    HostIni file;
    file.create();
    {
        // The inner block destroys this dialog before the next one is made, so whatever the second
        // dialog shows has come through the file.
        auto dialog = preparedDialog();
        dialog->show();
        dialog->ToolButton1Click(dialog.get());
        dialog->ToolButton1Click(dialog.get());
        dialog->zd[2]->SetValue(QStringLiteral("D"));
        dialog->dEdit[2]->SetDateTime(vcl::toDateTime(QDate(2024, 3, 1)));
        // Clearing the check box does not empty what OK saves: the date itself still goes into
        // FieldValue3.
        dialog->dEdit[2]->SetChecked(false);
        dialog->BBtnOKClick(dialog.get());
    }
    vcl::TIniFile ini = file.ini();
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldValue3"), {}),
              QStringLiteral("2024-03-01"));
    {
        // The file now names A, A and D. With only D offered the first two rows are skipped, and
        // the third lands in row 0.
        auto dialog = preparedDialog({"D"}, {"date"});
        dialog->show();
        EXPECT_EQ(dialog->ConditionCount, 1) << "only D is offered now";
        EXPECT_TRUE(dialog->dEdit[0]->Checked()) << "the check box is not saved";
        EXPECT_EQ(dialog->dEdit[0]->DateTime(), vcl::toDateTime(QDate(2024, 3, 1)));
        dialog->BBtnOKClick(dialog.get());
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("LastSelect"), QStringLiteral("iCount"), 0), 1);
    // One row was saved, so only the keys numbered 1 were rewritten; the third row of the earlier
    // OK is still in the file, outside the count.
    EXPECT_EQ(ini.ReadString(QStringLiteral("LastSelect"), QStringLiteral("FieldName3"), {}),
              QStringLiteral("D"));
}

TEST(FilterDialog, TwelveSavedRowsRestoreTen) {
    qztest::FakeHost host;
    HostIni file;
    file.create();
    vcl::TIniFile ini = file.ini();
    QStringList names;
    QStringList types;
    ini.WriteInteger(QStringLiteral("LastSelect"), QStringLiteral("iCount"), 12);
    for (int k = 1; k <= 12; ++k) {
        names << QStringLiteral("F%1").arg(k);
        types << QStringLiteral("string");
        // Only the field names are written. All twelve are offered, so none is skipped and the
        // limit of ten is the only thing that can stop the restore.
        ini.WriteString(QStringLiteral("LastSelect"), QStringLiteral("FieldName%1").arg(k),
                        names.last());
    }
    auto dialog = preparedDialog(names, types);
    dialog->show();
    EXPECT_EQ(dialog->ConditionCount, 10);
    EXPECT_FALSE(dialog->ToolButton1->isEnabled());
    // Rows are taken in saved order until the dialog is full: F10 is in the last row, and F11 and
    // F12 are left out.
    EXPECT_EQ(dialog->zd[9]->GetValue(), QStringLiteral("F10"));
}

// ---- the find walk ----

ado::FieldInfo column(const char* name, ado::DataTypeEnum type) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    // Nullable, because the funds below include an empty amount and an empty date.
    info.attributes = ado::adFldIsNullable | ado::adFldUpdatable;
    return info;
}

/// A frame over six funds: L_ID, vc_name, en_je (with an empty one), d_djrq, state.
class Finding : public ::testing::Test {
protected:
    Finding() {
        // Each refresh builds a new recordset with all six funds. Find deletes records from the
        // data set, so RefreshList is how a test gets them back.
        frame.OnRefresh = listframe::TRefreshEvent(&frame, [this](vcl::TDataSet*& shown) {
            ado::RecordsetPtr rows = ado::Recordset::Create({
                column("L_ID", ado::adInteger),
                column("vc_name", ado::adVarWChar),
                column("en_je", ado::adDouble),
                column("d_djrq", ado::adDBDate),
                column("state", ado::adInteger),
            });
            rows->AppendRow({1, "华夏基金", 50, QDate(2024, 3, 1), 0});
            rows->AppendRow({2, "成长混合", 150, QDate(2024, 5, 1), 1});
            rows->AppendRow({3, "稳健基金", 300, QVariant(), 2});
            rows->AppendRow({4, "债券A", QVariant(), QDate(2023, 1, 1), 1});
            rows->AppendRow({5, "指数基金", 100.5, QDate(2024, 3, 1), 4});
            rows->AppendRow({6, "货币", 1000, QDate(2025, 1, 1), 9});
            dataSet.SetRecordset(rows);
            shown = &dataSet;
        });
        frame.SetLookField(QStringLiteral("L_ID"));
        for (const char* field : {"L_ID", "vc_name", "en_je", "d_djrq", "state"})
            frame.FindColumn(QString::fromLatin1(field), true)
                ->Title()
                .SetCaption(QString::fromLatin1(field));
        vcl::TColumnEh* state = frame.FindColumn(QStringLiteral("state"), false);
        // Codes and names pair up by position, so 1 is 复核. The sixth fund has state 9, which is in
        // neither list.
        state->KeyList().SetCommaText(QStringLiteral("0,1,2,3,4,5"));
        state->PickList().SetCommaText(QStringLiteral("未复核,复核,新增,修改,删除,作废"));
        frame.RefreshList();
    }

    /// Runs find with the dialog filled in by `fill`, answering OK.
    QString find(const std::function<void(TSelectForm&)>& fill) {
        // Queued before Execute, since the dialog is answered while Execute is still running.
        host.queueDialog([fill](QWidget* shown) {
            auto* dialog = qobject_cast<TSelectForm*>(shown);
            // EXPECT and a separate test of the pointer, because an ASSERT cannot be used in a
            // function that returns a value.
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                fill(*dialog);
            return vcl::mrOk;
        });
        frame.acFind->Execute();
        return ids();
    }
    QString ids() {
        QStringList out;
        // Record numbers start at 1. The ids are joined in record order, so a comparison with the
        // result checks the order as well as the set.
        for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo)
            out << dataSet.ValueAt(recNo, dataSet.FieldByName(QStringLiteral("L_ID"))).toString();
        return out.join(u',');
    }
    static void row(TSelectForm& dialog, int n, const char* field, const char* code,
                    const char* value = "") {
        // Adds at most one row per call, so a script has to fill its rows in ascending order,
        // starting from 1.
        if (n > dialog.ConditionCount)
            dialog.ToolButton1Click(dialog.ToolButton1);
        // The field goes first: changing it rebuilds the comparison list and sets it back to code
        // 0, which would undo a comparison chosen earlier.
        dialog.zd[size_t(n - 1)]->SetValue(QString::fromLatin1(field));
        dialog.tj[size_t(n - 1)]->SetValue(QString::fromLatin1(code));
        // Fills the text editor only. For a number or date field the script sets cEdit or dEdit
        // itself.
        dialog.Edit[size_t(n - 1)]->SetText(QString::fromUtf8(value));
    }

    // Members are destroyed in reverse order: the frame goes first, then the data set it shows,
    // and the host last.
    qztest::FakeHost host;
    // Never created in these tests, so each dialog opens with one fresh row, even on the second
    // find of a test.
    HostIni ini;
    vcl::TADODataSet dataSet;
    listframe::TBaseListFrame frame;
};

TEST_F(Finding, ContainsKeepsTheMatchingRecordsAndARefreshBringsTheRestBack) {
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "vc_name", "4", "基金"); }),
              QStringLiteral("1,3,5"));
    EXPECT_EQ(host.dialogsShown(), QStringList{"筛选条件设置"});
    EXPECT_GE(host.waitShown, 2) << "the filtering notice, then the success notice";
    EXPECT_EQ(host.waitShown, host.waitClosed);
    frame.RefreshList();
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6"));
}

TEST_F(Finding, RowsJoinWithAnd) {
    EXPECT_EQ(find([](TSelectForm& d) {
                  row(d, 1, "vc_name", "4", "基金");
                  // Fund 1 passes the name but has 50, and fund 2 has 150 but the wrong name; only
                  // 3 and 5 satisfy both rows.
                  row(d, 2, "en_je", "6");
                  d.cEdit[1]->SetValue(100);
              }),
              QStringLiteral("3,5"));
}

TEST_F(Finding, GreaterThanANumberDropsEmptyFields) {
    EXPECT_EQ(find([](TSelectForm& d) {
                  d.zd[0]->SetValue(QStringLiteral("en_je"));
                  d.tj[0]->SetValue(QStringLiteral("6"));
                  d.cEdit[0]->SetValue(100);
              }),
              QStringLiteral("2,3,5,6"));
}

TEST_F(Finding, EqualOnANumberComparesTheEditorsText) {
    // The number editor shows 100.50: the field's text 100.5 is not equal to it.
    EXPECT_EQ(find([](TSelectForm& d) {
                  d.zd[0]->SetValue(QStringLiteral("en_je"));
                  // No comparison is set, so the preselected 等于 applies.
                  d.cEdit[0]->SetValue(100.5);
              }),
              QString());
}

TEST_F(Finding, TheBlankComparisonOnAPlainColumnKeepsEverything) {
    // No name contains "x", so any real comparison for a match would have emptied the list; code
    // 99 ignores the value.
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "vc_name", "99", "x"); }),
              QStringLiteral("1,2,3,4,5,6"));
}

TEST_F(Finding, AnUncheckedDateEqualsOnlyEmptyDates) {
    EXPECT_EQ(find([](TSelectForm& d) {
                  d.zd[0]->SetValue(QStringLiteral("d_djrq"));
                  // An unchecked date counts as an empty value, and fund 3 is the only one without
                  // a date.
                  d.dEdit[0]->SetChecked(false);
              }),
              QStringLiteral("3"));
}

TEST_F(Finding, CodedColumnsCompareTheirNames) {
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "state", "0", "复核"); }), QStringLiteral("2,4"));
    frame.RefreshList();
    // 未复核 contains 复核 too, so code 0 passes beside code 1 and fund 1 joins funds 2 and 4.
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "state", "4", "复核"); }),
              QStringLiteral("1,2,4"));
    frame.RefreshList();
    // The blank comparison passes every code of the list, and no other.
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "state", "99"); }), QStringLiteral("1,2,3,4,5"));
}

TEST_F(Finding, StartsWithNothingDeletesEveryRecordAndCancelChangesNothing) {
    EXPECT_EQ(find([](TSelectForm& d) { row(d, 1, "vc_name", "2"); }), QString());
    EXPECT_TRUE(dataSet.IsEmpty());
    frame.RefreshList();
    // Queued directly, because find() answers OK. The refresh before it gives the cancelled dialog
    // six records to leave alone.
    host.queueDialog([](QWidget*) { return vcl::mrCancel; });
    frame.acFind->Execute();
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5,6"));
}

} // namespace
