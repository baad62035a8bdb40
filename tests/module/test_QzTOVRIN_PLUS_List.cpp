// The record list frame against a scripted host: loading through the owner's parameter
// function, the failure box, display formats, the delete, review and withdrawal batches
// with their questions and one business method per record, and the export named after the
// account set.

#include "FakeHost.h"
#include "QtPrinters.h"
#include "Qzexportutils.h"
#include "Qzxmloperate.h"
#include "SheetReader.h"
#include "TVariantList.h"
#include "data/AdoXml.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "records/QzTOVRIN_PLUS_List.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using tovrin::TFramTOVRIN_PLUS_List;

// Precision and scale are set for `adNumeric` columns alone, so a scale passed with another type
// is dropped. Every column is nullable, which lets a row carry a null stamp.
ado::FieldInfo column(const char* name, ado::DataTypeEnum type, int scale = 0) {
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

/// The list service's answer: records 11, 12 and 13, pending versions with stamps.
QString listAnswer() {
    ado::RecordsetPtr rows = ado::Recordset::Create({
        column("L_ID", ado::adInteger),
        column("L_ZTBH", ado::adInteger),
        column("L_TYPE", ado::adInteger),
        column("vc_fundname", ado::adVarWChar),
        column("EN_DWSQJE", ado::adNumeric, 9),
        column("en_qyfe", ado::adNumeric, 2),
        column("state", ado::adInteger),
        column("vc_stamp", ado::adVarWChar),
    });
    // The first row is the one the format test reads: 0.0125 sits in a column of scale 9 and
    // 1234567.5 in one of scale 2, so the two amounts show different display formats.
    rows->AppendRow({11, 1, 2, "华夏成长", 0.0125, 1234567.5, 2, "aaaa"});
    rows->AppendRow({12, 1, 0, "稳健收益", 0.5, 100, 3, "bbbb"});
    // Record 13 has a null stamp, unlike 11 and 12.
    rows->AppendRow({13, 2, 1, "指数增强", 1, 0, 1, QVariant()});
    return ado::RecordsetToXml(*rows);
}

// Passed to the frame as the opaque context of `ownerParams`. A test flips `declines` to refuse
// and reads `asked` to see that the frame did ask.
struct Owner {
    bool declines = false;
    int asked = 0;
};

// The count goes up before the refusal is checked, so a declined request is still counted. On
// refusal `params` is left untouched.
bool ownerParams(void* context, QString& params) {
    auto* owner = static_cast<Owner*>(context);
    ++owner->asked;
    if (owner->declines)
        return false;
    // The load test expects this text to reach the list service unchanged. The export tests expect
    // its FundID value, 1,2, again as ZTBH in the name request and inside the workbook's name.
    params = QStringLiteral("<param FundID=\"1,2\" Verify=\"1\"/>");
    return true;
}

// Gives every test a frame wired to the owner and a list service that answers with three records.
// Nothing is loaded yet, so each test calls `RefreshList` itself once its own answers are in
// place.
class RecordList : public ::testing::Test {
protected:
    RecordList() : frame(new TFramTOVRIN_PLUS_List(&window)) {
        frame->SetParamProc(&ownerParams, &owner);
        // An answer is a result code, the data and a message: 0 comes with data here, while the
        // failing tests use -1 with an optional message.
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"), {0, listAnswer(), {}});
        window.resize(800, 400);
    }

    /// Has the owner's batch query answer `keys` as the qualifying rows (none: Null).
    void qualify(const QVariantList& keys) {
        // `keys` is captured by value because the action runs later, when the reference passed to
        // `qualify` may already be gone.
        frame->MultiSelectAction = listframe::TMultiSelectAction(
            frame, [keys, this](listframe::TBaseListFrame*, QVariant& selects, const QString& act) {
                asked << act;
                // Returning without an assignment leaves `selects` as the frame passed it in,
                // which stands for no qualifying row.
                if (keys.isEmpty())
                    return;
                // The count comes first and the keys follow. For `qualify({11, 13})` the answer is
                // 2, 11, 13, null, and the frame must stop after two keys instead of treating the
                // null as a third record.
                QVariantList answer{int(keys.size())};
                answer.append(keys);
                answer.append(QVariant()); // the answer may be longer than its count
                selects = answer;
            });
    }
    // Turns each recorded call into "ItemID/Stamp", in the order sent. A call without a stamp ends
    // in a bare slash, as in "11/".
    QStringList itemIds(const QString& service) const {
        QStringList ids;
        for (const auto& call : host.callsOf(service)) {
            qz::TXMLOperator document(call.params);
            ids << document.GetElementAttr(QString(), QStringLiteral("ItemID")).toString() + u'/' +
                       document.GetElementAttr(QString(), QStringLiteral("Stamp")).toString();
        }
        return ids;
    }

    // Members are built in this order, so `window` exists before `frame` is created on it, and
    // `host` is destroyed after both.
    qztest::FakeHost host;
    Owner owner;
    QWidget window;
    TFramTOVRIN_PLUS_List* frame;
    QStringList asked;
};

TEST_F(RecordList, LoadsTheOwnersListWithTheDisplayFormats) {
    frame->RefreshList();
    ASSERT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).first().params,
              QStringLiteral("<param FundID=\"1,2\" Verify=\"1\"/>"));
    vcl::TADODataSet& rows = *frame->ADODataSet1;
    EXPECT_EQ(rows.RecordCount(), 3);
    EXPECT_FALSE(rows.EnableBCD());
    // The values are those of record 11, the current row after a load: two fixed decimals with
    // thousands separators here, and no padding to nine decimals for the unit amount below.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("en_qyfe"))->DisplayText(),
              QStringLiteral("1,234,567.50"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("EN_DWSQJE"))->DisplayText(),
              QStringLiteral("0.0125"));
    EXPECT_EQ(frame->FindColumn(QStringLiteral("L_TYPE"), false)->DisplayText(),
              QStringLiteral("业绩报酬"));
    EXPECT_EQ(frame->LookField(), QStringLiteral("L_ID"));
    EXPECT_TRUE(frame->SortEnabled());
    EXPECT_FALSE(frame->acFind->Visible());
    EXPECT_EQ(frame->acUndo->Caption(), QStringLiteral("撤回"));
}

TEST_F(RecordList, ADecliningOwnerMeansNoLoadAndNoMessage) {
    owner.declines = true;
    frame->RefreshList();
    // Shows that the frame did consult the owner, so the missing call is due to the refusal.
    EXPECT_EQ(owner.asked, 1);
    EXPECT_TRUE(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
    EXPECT_FALSE(frame->ADODataSet1->Active());
}

TEST_F(RecordList, AFailedLoadShowsItsBoxEvenWithoutText) {
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"), {-1, {}, {}});
    frame->RefreshList();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("获取基金分红日数据错误"));
    EXPECT_EQ(host.boxes().first().flags, 16);
}

TEST_F(RecordList, WithoutMultiSelectActionNothingIsDeleted) {
    frame->RefreshList();
    frame->acDel->Execute();
    EXPECT_TRUE(host.boxes().isEmpty());
    EXPECT_TRUE(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_DEL")).isEmpty());
}

TEST_F(RecordList, ABatchDeleteAsksForTheCountAndSendsOneCallPerRecord) {
    frame->RefreshList();
    frame->SetMultiSelect(true);
    qualify({11, 13});
    // The initial load already counts as a call, so the reload is checked against this number, not
    // against a fixed total.
    const int loads = int(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size());
    frame->acDel->Execute();
    EXPECT_EQ(asked, QStringList{"delete"});
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text,
              QStringLiteral("当前选择的记录有2条可删除，请确认是否批量删除？"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("批量删除"));
    EXPECT_EQ(host.boxes().first().flags, 289);
    // The delete call carries no stamp, even for record 11, whose listed stamp is "aaaa".
    EXPECT_EQ(itemIds(QStringLiteral("QZTOVRIN_PLUS_DEL")), (QStringList{"11/", "13/"}));
    EXPECT_EQ(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST")).size(), loads + 1)
        << "a successful batch reads the list again";
}

TEST_F(RecordList, RowsPickedByKeysAreDeletedAsOneBatchByDel) {
    // The key presses below need a grid that can take the focus, so the window has to be on screen
    // first.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    frame->RefreshList();
    frame->SetMultiSelect(true);
    // The owner lets every picked row be deleted, in the order picked.
    frame->MultiSelectAction = listframe::TMultiSelectAction(
        frame, [](listframe::TBaseListFrame* sender, QVariant& selects, const QString&) {
            // Same layout as in `qualify`, count first and then the keys, but filled from the
            // grid's own selection.
            QVariantList answer{sender->SelectionCount()};
            for (int i = 0; i < sender->SelectionCount(); ++i)
                answer.append(sender->Selection()->Get(i));
            selects = answer;
        });
    frame->DBGridEh1->setFocus();
    // Two Shift+Down presses from the first row extend the selection over three rows: 11, 12 and
    // 13.
    QTest::keyClick(frame->DBGridEh1, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(frame->DBGridEh1, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(frame->DBGridEh1, Qt::Key_Delete);
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text,
              QStringLiteral("当前选择的记录有3条可删除，请确认是否批量删除？"));
    EXPECT_EQ(itemIds(QStringLiteral("QZTOVRIN_PLUS_DEL")), (QStringList{"11/", "12/", "13/"}));
}

TEST_F(RecordList, CancellingTheQuestionSendsNothing) {
    frame->RefreshList();
    qualify({12});
    // The reply must be queued before `Execute`, since the question is answered while the action
    // runs. Multi-select stays off here, so the single-record wording is expected.
    host.queueBoxAnswer(2);
    frame->acDel->Execute();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("请确认是否删除当前所选的记录？"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("确认删除"));
    EXPECT_TRUE(host.callsOf(QStringLiteral("QZTOVRIN_PLUS_DEL")).isEmpty());
}

TEST_F(RecordList, ABatchReviewSendsEachRecordsListedStamp) {
    frame->RefreshList();
    frame->SetMultiSelect(true);
    frame->SetVerifyEnabled(true);
    frame->acVerify->SetEnabled(true);
    // The keys are given against the list order. The calls must follow the owner's order, and each
    // stamp must come from the record's own row: 12 with "bbbb", then 11 with "aaaa".
    qualify({12, 11});
    frame->acVerify->Execute();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("批量复核"));
    EXPECT_EQ(itemIds(QStringLiteral("QZTOVRIN_PLUS_VERIFY")), (QStringList{"12/bbbb", "11/aaaa"}));
}

TEST_F(RecordList, ABatchStopsAtItsFirstFailureAndKeepsWhatWentBefore) {
    frame->RefreshList();
    frame->SetMultiSelect(true);
    frame->SetVerifyEnabled(true);
    frame->SetVerifyModes(listframe::vmUndo);
    frame->acUndo->SetEnabled(true);
    qualify({11, 12, 13});
    // Queued answers are used one per call: record 11 succeeds, record 12 fails, and record 13
    // must never be sent.
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_UNDO"), {0, {}, {}});
    host.queueAnswer(QStringLiteral("QZTOVRIN_PLUS_UNDO"), {-1, {}, QStringLiteral("已被复核")});
    frame->acUndo->Execute();
    EXPECT_EQ(itemIds(QStringLiteral("QZTOVRIN_PLUS_UNDO")), (QStringList{"11/aaaa", "12/bbbb"}));
    // One box is the question before the batch, the other reports the failure of record 12.
    ASSERT_EQ(host.boxes().size(), 2);
    EXPECT_EQ(host.boxes().last().text, QStringLiteral("已被复核"));
    EXPECT_EQ(host.boxes().last().caption, QStringLiteral("撤回数据"));
}

TEST_F(RecordList, AnOwnerThatFindsNoQualifyingRowGetsNoQuestion) {
    frame->RefreshList();
    qualify({});
    frame->acDel->Execute();
    // The owner is asked before the user is, so an empty result ends the action without a box.
    EXPECT_EQ(asked, QStringList{"delete"});
    EXPECT_TRUE(host.boxes().isEmpty());
}

// ---- Export -------------------------------------------------------------------------------

QString accountSetName(const char* name) {
    ado::RecordsetPtr rows = ado::Recordset::Create({column("vc_name", ado::adVarWChar)});
    rows->AppendRow({QString::fromUtf8(name)});
    return ado::RecordsetToXml(*rows);
}

// Adds a temporary export folder and a loaded list. The base fixture is built first, so `frame` is
// ready when this constructor refreshes it.
class RecordListExport : public RecordList {
protected:
    RecordListExport() {
        qz::SetExportFolder(folder.path());
        frame->RefreshList();
    }
    // The folder is set through a free function and not on the frame, so it is cleared here,
    // before `folder` removes the directory.
    ~RecordListExport() override { qz::SetExportFolder({}); }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
};

TEST_F(RecordListExport, NamesTheWorkbookAfterTheAccountSetAndWritesTheGrid) {
    host.setAnswer(QStringLiteral("GetZTMC_List_Trade"), {0, accountSetName("稳健一号"), {}});
    frame->actExcel->Execute();
    ASSERT_EQ(host.callsOf(QStringLiteral("GetZTMC_List_Trade")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("GetZTMC_List_Trade")).first().params,
              QStringLiteral("<param ZTBH=\"1,2\"/>"));
    // The name is built from the list's title, the FundID value and the account set's name, joined
    // by underscores. The assertion also guards `files().first()` below.
    ASSERT_EQ(files(), QStringList{"单位业绩报酬_1,2_稳健一号.xlsx"});
    const QStringList rows = qztest::SheetRows(folder.filePath(files().first()));
    // Title, headings and three records make five rows.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringLiteral("s:单位业绩报酬||||"));
    EXPECT_EQ(rows[1],
              QStringLiteral("s:账套|s:权益类型|s:基金代码|s:单位业绩报酬金额|s:权益份额"));
    // In a cell's text, "s:" marks a string and "n:" a number, whose format follows the first "#".
    // So "n:1234567.5##,##0.00" is 1234567.5 with the format "#,##0.00". Amounts stay numeric,
    // while the type code 2 is written as its display text.
    EXPECT_EQ(
        rows[2],
        QStringLiteral("n:1#General|s:业绩报酬|s:华夏成长|n:0.0125#0.0000#####;-#,##0.0000#####|"
                       "n:1234567.5##,##0.00"));
    EXPECT_TRUE(host.boxes().isEmpty());
}

TEST_F(RecordListExport, ANameFromTheServerStaysInsideTheFolder) {
    host.setAnswer(QStringLiteral("GetZTMC_List_Trade"),
                   {0, accountSetName("../../稳健/组合"), {}});
    frame->actExcel->Execute();
    // Each of the three slashes in the name becomes an underscore. The dots remain, but without
    // separators they no longer form a path.
    EXPECT_EQ(files(), QStringList{"单位业绩报酬_1,2_.._.._稳健_组合.xlsx"});
}

TEST_F(RecordListExport, WithoutTheAccountSetsNameTheWorkbookHasTheListsName) {
    host.setAnswer(QStringLiteral("GetZTMC_List_Trade"), {-1, {}, QStringLiteral("无此账套")});
    frame->actExcel->Execute();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("无此账套"));
    EXPECT_EQ(host.boxes().first().caption, QStringLiteral("获取指定账套的账套名称"));
    EXPECT_EQ(host.boxes().first().flags, 16);
    // A failed name request shows its message but does not stop the export. The file name then
    // drops the FundID part as well as the account set's name.
    EXPECT_EQ(files(), QStringList{"单位业绩报酬.xlsx"});
}

TEST_F(RecordListExport, ADecliningOwnerMeansNoExport) {
    // Set after the fixture's constructor has loaded the list, so the refusal affects the export
    // alone.
    owner.declines = true;
    frame->actExcel->Execute();
    EXPECT_TRUE(host.callsOf(QStringLiteral("GetZTMC_List_Trade")).isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(host.boxes().isEmpty());
}

TEST_F(RecordListExport, WithoutAnExportFolderTheUserIsAskedWhere) {
    // Undoes the folder set by the fixture, which makes the export ask for a location.
    qz::SetExportFolder({});
    host.setAnswer(QStringLiteral("GetZTMC_List_Trade"), {0, accountSetName("稳健一号"), {}});
    QString offered;
    // The handler is queued ahead because the dialog opens inside `Execute`. It records the
    // proposed file name and then cancels. If the dialog were not a `QFileDialog`, `offered` would
    // stay empty and the check below would fail.
    host.queueDialog([&](QWidget* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog))
            offered = QFileInfo(files->selectedFiles().value(0)).fileName();
        return vcl::mrCancel;
    });
    frame->actExcel->Execute();
    EXPECT_EQ(offered, QStringLiteral("单位业绩报酬_1,2_稳健一号.xlsx"));
    // Outside the lambda `files` is the fixture's method again. Cancelling must leave the folder
    // empty.
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
