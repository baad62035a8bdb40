// The module's main window against a scripted host: its first show (the entry selected, its
// list frame made, bound and loaded), the list parameter document, the account-set message, the
// navigation tree's rules, and the action rules of the review workflow as one table over review
// mode, review state, maker, rights and selection.

#include "FakeHost.h"
#include "IModuleWindow.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "Qzexportutils.h"
#include "Qzxmloperate.h"
#include "TVariantList.h"
#include "controls/TqzComboBook.h"
#include "data/AdoXml.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "records/QzTOVRIN_PLUSFrm.h"
#include "records/QzTOVRIN_PLUS_List.h"
#include "ui/Messages.h"
#include "ui/TApplication.h"
#include "ui/TPanel.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TToolBar.h"
#include "ui/controls/TToolButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using tovrin::TFramTOVRIN_PLUS_List;
using tovrin::TFrmTOVRIN_PLUS;

// The user id the fake host reports as signed in. Makers are stored as text, so a row counts as
// the operator's own when its VC_LLR reads "5"; everyKindOfRow uses 6 for somebody else's row.
constexpr int kOperator = 5;

ado::FieldInfo column(const char* name, ado::DataTypeEnum type) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable;
    return info;
}

/// One listed row: key, account set, review state and maker.
struct Row {
    int id;
    int book;
    int state;
    QString maker;
};

// Builds a real recordset and turns it into ADO XML, the form in which the scripted list service
// answers. With withBook false the L_ZTBH column is left out altogether and Row::book is ignored.
QString listOf(const QList<Row>& rows, bool withBook = true) {
    QList<ado::FieldInfo> fields{column("L_ID", ado::adInteger)};
    if (withBook)
        fields << column("L_ZTBH", ado::adInteger);
    // AppendRow takes its values by position, so this column order and both value lists below have
    // to change together.
    fields << column("state", ado::adInteger) << column("VC_LLR", ado::adVarWChar);
    ado::RecordsetPtr set = ado::Recordset::Create(fields);
    for (const Row& row : rows)
        set->AppendRow(withBook ? QVariantList{row.id, row.book, row.state, row.maker}
                                : QVariantList{row.id, row.state, row.maker});
    return ado::RecordsetToXml(*set);
}

// Parses the document afresh for each attribute, so an expectation rests on one value and not on
// the order or spacing of the whole text.
QString attributeOf(const QString& document, const QString& name) {
    qz::TXMLOperator xml(document);
    return xml.GetElementAttr(QString(), name).toString();
}

class MainWindow : public ::testing::Test {
protected:
    // Prepares the host before any window exists, because a window reads it while it is made and
    // first shown. ActionRules::SetUp calls this first and then replaces parts of it.
    void SetUp() override {
        host.userId = kOperator;
        host.dictionaries.insert(QStringLiteral("用户账套"),
                                 {{QStringLiteral("1"), QStringLiteral("甲")},
                                  {QStringLiteral("7"), QStringLiteral("七")}});
        // Both account sets get rights 7, which is 1 + 2 + 4, so every bit that expectedQualifies
        // tests is granted unless a test says otherwise.
        host.bookGrants = {{1, 7}, {7, 7}};
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                       {0, listOf({{11, 1, 1, QStringLiteral("5")}}), {}});
    }

    /// Turns the host's review setting on or off for windows made afterwards.
    void setReview(bool on) {
        // Only reviewMode is replaced, on a copy of the installed services, so the other callbacks
        // of the fake host stay in place.
        qz::HostServices services = qz::InstalledHostServices();
        services.reviewMode = [on](const QString&) {
            return on ? 1 : 3;
        };
        qz::InstallHostServices(services);
    }

    /// Makes the window and shows it, letting the posted selection of the first entry run.
    TFrmTOVRIN_PLUS& showWindow() {
        window.reset(vcl::CreateForm<TFrmTOVRIN_PLUS>(nullptr));
        window->show();
        // Without this turn of the event loop SelectedEntry() would still be null and frame()
        // would find nothing.
        QCoreApplication::processEvents();
        return *window;
    }

    // Null before a window is made, while no entry is selected, or when the entry's frame is of
    // another type; tests assert the result before they use it.
    TFramTOVRIN_PLUS_List* frame() const {
        const tovrin::TYwlbNode* entry = window ? window->SelectedEntry() : nullptr;
        return entry ? qobject_cast<TFramTOVRIN_PLUS_List*>(entry->EntryFrame.data()) : nullptr;
    }

    // Calls come in the order they were made: first() is the load of the first show and last() the
    // most recent reload.
    QList<qztest::FakeHost::Call> listCalls() const {
        return host.callsOf(QStringLiteral("QZTOVRIN_PLUS_LIST"));
    }

    // Declared before the window so that it is destroyed after it: the window can still reach its
    // host while it closes.
    qztest::FakeHost host;
    std::unique_ptr<TFrmTOVRIN_PLUS> window;
};

// Makes the form without showWindow(), so it sees what construction alone leaves: no entry has
// been bound yet, and the print and Excel buttons still carry the window's own actions.
TEST_F(MainWindow, IsMadeHiddenWithReviewOffAndTheReviewControlsHidden) {
    std::unique_ptr<TFrmTOVRIN_PLUS> made(vcl::CreateForm<TFrmTOVRIN_PLUS>(nullptr));
    EXPECT_FALSE(made->isVisible());
    EXPECT_EQ(made->size(), QSize(1104, 529));
    EXPECT_FALSE(made->property("IsVerifyEnabled").toBool());
    for (QWidget* hidden :
         QList<QWidget*>{made->btnVerify, made->btnUndo, made->btn7, made->tbHint})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(made->btnPrint->Action(), made->actReportPrint);
    EXPECT_EQ(made->btnExcel->Action(), made->actExportExcel);
    EXPECT_EQ(made->actExportExcel->Hint(), QStringLiteral("导出|导出到Excel文件"));
    EXPECT_TRUE(made->actExportExcel->ShowTitle());
    EXPECT_TRUE(made->actExportExcel->AskFileName());
    EXPECT_EQ(made->actReportPrint->Hint(), QStringLiteral("打印|打印预览"));
    EXPECT_TRUE(made->actReportPrint->Preview());
    auto* moduleWindow = qobject_cast<qz::IModuleWindow*>(made.get());
    ASSERT_NE(moduleWindow, nullptr);
    EXPECT_EQ(moduleWindow->ModuleWindowFlags(), 0);
}

TEST_F(MainWindow, TheHostsReviewSettingShowsTheReviewControls) {
    // Has to come before CreateForm, since the window takes the setting when it is made. No show
    // is needed for the review controls to appear.
    setReview(true);
    std::unique_ptr<TFrmTOVRIN_PLUS> made(vcl::CreateForm<TFrmTOVRIN_PLUS>(nullptr));
    EXPECT_TRUE(made->IsVerifyEnabled());
    for (QWidget* shown :
         QList<QWidget*>{made->btnVerify, made->btnUndo, made->btn7, made->tbHint, made->lbl7})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
}

TEST_F(MainWindow, TheFirstShowSelectsTheEntryLoadsItsRowsAndBindsTheToolBar) {
    TFrmTOVRIN_PLUS& shown = showWindow();
    EXPECT_TRUE(shown.Panel1->isHidden());
    ASSERT_NE(shown.SelectedEntry(), nullptr);
    EXPECT_EQ(shown.SelectedEntry(), shown.FirstEntry());
    EXPECT_EQ(shown.SelectedEntry()->Text(), QStringLiteral("单位业绩报酬"));
    TFramTOVRIN_PLUS_List* list = frame();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &shown);
    // QRect::bottom() is the last row inside the rectangle, so the + 1 means that the frame starts
    // directly under Panel2 with neither gap nor overlap.
    EXPECT_EQ(list->geometry().top(), shown.Panel2->geometry().bottom() + 1);
    EXPECT_EQ(list->geometry().bottom(), shown.rect().bottom());
    EXPECT_EQ(list->ADODataSet1->RecordCount(), 1);

    // The picker starts on every account set, so the first show lists rows at once.
    ASSERT_EQ(listCalls().size(), 1);
    // The keys of both dictionary entries, joined by a comma, form the account set filter.
    EXPECT_EQ(attributeOf(listCalls().first().params, QStringLiteral("FundID")),
              QStringLiteral("1,7"));
    EXPECT_EQ(attributeOf(listCalls().first().params, QStringLiteral("Verify")),
              QStringLiteral("0"));

    // Selecting the entry hands these buttons over to the frame's actions. Print is the exception:
    // it keeps the window's actReportPrint, which is pointed at the frame's grid instead.
    EXPECT_EQ(shown.btnAdd->Action(), list->acAdd);
    EXPECT_EQ(shown.btnEdit->Action(), list->acEdit);
    EXPECT_EQ(shown.btnDel->Action(), list->acDel);
    EXPECT_EQ(shown.btnRefresh->Action(), list->acRefresh);
    EXPECT_EQ(shown.btnClose->Action(), list->acClose);
    EXPECT_EQ(shown.btnExcel->Action(), list->actExcel);
    EXPECT_EQ(shown.btnPrint->Action(), shown.actReportPrint);
    for (qz::TRepExportAction* output :
         std::initializer_list<qz::TRepExportAction*>{shown.actReportPrint, shown.actExportExcel}) {
        EXPECT_EQ(output->Source(), list->DBGridEh1);
        EXPECT_EQ(output->Title(), QStringLiteral("单位业绩报酬"));
    }
    EXPECT_TRUE(shown.btnVerify->isHidden());
    EXPECT_TRUE(list->SortEnabled());
    EXPECT_FALSE(list->VerifyEnabled());
    EXPECT_TRUE(static_cast<bool>(list->MultiSelectAction));
}

TEST_F(MainWindow, TheToolBarPrintsAndExportsTheSelectedEntrysGrid) {
    // Locals are destroyed in reverse order, so the guard below resets the export folder before
    // this directory is removed.
    QTemporaryDir folder;
    qz::SetExportFolder(folder.path());
    const auto noFolder = qScopeGuard([] { qz::SetExportFolder({}); });
    // The account set names that go into the Excel file name come from this service, so its answer
    // is scripted before the window is shown.
    ado::RecordsetPtr names = ado::Recordset::Create({column("vc_name", ado::adVarWChar)});
    names->AppendRow({QStringLiteral("甲,七")});
    host.setAnswer(QStringLiteral("GetZTMC_List_Trade"), {0, ado::RecordsetToXml(*names), {}});
    TFrmTOVRIN_PLUS& shown = showWindow();
    TFramTOVRIN_PLUS_List* list = frame();
    ASSERT_NE(list, nullptr);
    for (qz::TRepExportAction* output :
         std::initializer_list<qz::TRepExportAction*>{shown.actReportPrint, shown.actExportExcel}) {
        EXPECT_EQ(output->Source(), list->DBGridEh1);
        EXPECT_EQ(output->Title(), QStringLiteral("单位业绩报酬"));
    }
    EXPECT_TRUE(shown.actReportPrint->Preview());
    EXPECT_TRUE(shown.actExportExcel->ShowTitle());
    EXPECT_TRUE(shown.actExportExcel->AskFileName());
    EXPECT_EQ(shown.btnPrint->Action(), shown.actReportPrint) << "the list has no print of its own";

    QTest::mouseClick(shown.btnPrint, Qt::LeftButton);
    // The workbook's name is built from the title, the picker's value and the scripted names:
    // "单位业绩报酬", "1,7" and "甲,七" joined by underscores. The PDF takes the title alone.
    QTest::mouseClick(shown.btnExcel, Qt::LeftButton);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"单位业绩报酬.pdf", "单位业绩报酬_1,7_甲,七.xlsx"}));
    EXPECT_TRUE(host.boxes().isEmpty());
}

// Shows that binding depends on the review setting: only now do the two review buttons take the
// frame's actions, and the list request carries Verify 1 in place of 0.
TEST_F(MainWindow, WithReviewOnTheFrameShowsReviewAndTheReviewButtonsAreItsActions) {
    setReview(true);
    TFrmTOVRIN_PLUS& shown = showWindow();
    TFramTOVRIN_PLUS_List* list = frame();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->VerifyEnabled());
    EXPECT_EQ(list->VerifyModes(), listframe::TVerifyModes(listframe::vmUndo));
    EXPECT_EQ(shown.btnVerify->Action(), list->acVerify);
    EXPECT_EQ(shown.btnUndo->Action(), list->acUndo);
    EXPECT_EQ(list->acUndo->ImageIndex(), shown.btnUndo->ImageIndex());
    EXPECT_EQ(attributeOf(listCalls().last().params, QStringLiteral("Verify")),
              QStringLiteral("1"));
}

TEST_F(MainWindow, BuildListParamDeclinesWithoutAnAccountSetAndKeepsOtherAttributes) {
    TFrmTOVRIN_PLUS& shown = showWindow();
    // FundID 3 and Verify 1 are deliberately different from the window's own values, so the test
    // can tell an overwritten attribute from one left alone. Extra must survive.
    QString params = QStringLiteral("<param Extra=\"x\" FundID=\"3\" Verify=\"1\"/>");
    ASSERT_TRUE(TFrmTOVRIN_PLUS::BuildListParam(&shown, params));
    EXPECT_EQ(attributeOf(params, QStringLiteral("Extra")), QStringLiteral("x"));
    EXPECT_EQ(attributeOf(params, QStringLiteral("FundID")), QStringLiteral("1,7"));
    EXPECT_EQ(attributeOf(params, QStringLiteral("Verify")), QStringLiteral("0"));

    // An empty picker makes the function answer false, and it must do so before it touches the
    // caller's document.
    shown.cbztbh->SetValueText(QString());
    QString untouched = QStringLiteral("<param/>");
    EXPECT_FALSE(TFrmTOVRIN_PLUS::BuildListParam(&shown, untouched));
    EXPECT_EQ(untouched, QStringLiteral("<param/>"));
}

TEST_F(MainWindow, Message1594With9999SelectsTheAccountSetAndReloadsOtherTagsDoNothing) {
    TFrmTOVRIN_PLUS& shown = showWindow();
    const qsizetype before = listCalls().size();
    // The first message argument is a tag. With any value but kSelectBookTag, here 1, the account
    // set in the second argument is ignored and nothing is reloaded.
    vcl::SendMessage(&shown, TFrmTOVRIN_PLUS::WM_SELECTBOOK, 1, 7);
    EXPECT_EQ(shown.cbztbh->ValueText(), QStringLiteral("1,7"));
    EXPECT_EQ(listCalls().size(), before);

    vcl::SendMessage(&shown, TFrmTOVRIN_PLUS::WM_SELECTBOOK, TFrmTOVRIN_PLUS::kSelectBookTag, 7);
    EXPECT_EQ(shown.cbztbh->ValueText(), QStringLiteral("7"));
    // Exactly one reload: changing the picker and handling the message must not each send a list
    // request.
    ASSERT_EQ(listCalls().size(), before + 1);
    EXPECT_EQ(attributeOf(listCalls().last().params, QStringLiteral("FundID")),
              QStringLiteral("7"));
}

TEST_F(MainWindow, CategoriesAreSharedRefusedAsSelectionAndNothingCollapses) {
    TFrmTOVRIN_PLUS& shown = showWindow();
    shown.AddNavEntry(QStringLiteral("报表|月报"), QStringLiteral("甲"), 2, &SHOW_TOVRIN_PLUS_LIST);
    // The blanks around the path must not create a second category; both parts are expected to
    // match the nodes made by the call above.
    shown.AddNavEntry(QStringLiteral(" 报表|月报 "), QStringLiteral("乙"), 3,
                      &SHOW_TOVRIN_PLUS_LIST);
    // A first part that matches a node anywhere in the tree reuses it.
    shown.AddNavEntry(QStringLiteral("月报"), QStringLiteral("丙"), 4, &SHOW_TOVRIN_PLUS_LIST);
    vcl::TTreeNodes& nodes = *shown.tvYwlb->Items();
    // One node for the entry the window starts with, two for the categories 报表 and 月报, and three
    // for the entries 甲, 乙 and 丙, all of which sit under 月报.
    EXPECT_EQ(nodes.Count(), 1 + 2 + 3);
    vcl::TTreeNode* reports = nodes.NodeOf(shown.tvYwlb->topLevelItem(1));
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->Text(), QStringLiteral("报表"));
    ASSERT_EQ(reports->Count(), 1);
    EXPECT_EQ(reports->Item(0)->Count(), 3);

    // A category has no frame to show, so the selection is refused and the first entry stays
    // selected.
    shown.tvYwlb->SetSelected(reports);
    EXPECT_EQ(shown.SelectedEntry(), shown.FirstEntry());
    reports->Expand(true);
    reports->Collapse();
    EXPECT_TRUE(reports->Expanded());
}

// ---- The action rules ------------------------------------------------------------------------

/// Whether `act` qualifies for a row, as the rules' table states it: the rights bit, and with
/// review on the states and the maker it needs.
bool expectedQualifies(const QString& act, bool reviewOn, int grant, int state, bool ownRow) {
    struct Rule {
        const char* act;
        int bit;
        QList<int> states; // with review on
        int maker;         // with review on: 1 the operator's own rows, -1 others', 0 any
    };
    static const Rule rules[] = {
        {"edit", 1, {0, 1, 2, 3}, 0},
        {"delete", 2, {1}, 0},
        {"undo", 1, {2, 3, 4}, 1},
        {"verify", 4, {2, 3, 4}, -1},
    };
    for (const Rule& rule : rules) {
        if (act != QLatin1String(rule.act))
            continue;
        if (!(grant & rule.bit))
            return false;
        // With review off the state plays no part. Only edit and delete have maker 0, so withdraw
        // and review never qualify here, whatever the rights.
        if (!reviewOn)
            return rule.maker == 0;
        // For a rule bound to a maker, the inner comparison yields "wants own rows", which must
        // equal ownRow: undo needs true, verify needs false.
        return rule.states.contains(state) && (rule.maker == 0 || (rule.maker == 1) == ownRow);
    }
    return false;
}

/// Rows for every review state, maker and rights: account set g has rights g (0 to 7).
QList<Row> everyKindOfRow() {
    QList<Row> rows;
    int id = 100;
    for (int grant = 0; grant < 8; ++grant)
        for (int state = 0; state <= 5; ++state)
            for (bool own : {true, false})
                rows.append({id++, grant, state, QString::number(own ? kOperator : kOperator + 1)});
    return rows;
}

bool isOwn(const Row& row) {
    return row.maker == QString::number(kOperator);
}

QString describe(const Row& row) {
    return QStringLiteral("%1 (rights %2 state %3 %4)")
        .arg(row.id)
        .arg(row.book)
        .arg(row.state)
        .arg(isOwn(row) ? "own" : "other's");
}

/// How many rows are selected while the rules run; MultiSelectOff leaves multi-selection off.
enum class Picked { MultiSelectOff = -1, None = 0, One = 1, Two = 2, Three = 3 };

/// Where the cursor is and which rows are selected, in selection order.
struct Situation {
    bool multiSelect = false;
    Row cursor;
    QList<Row> selected;

    std::string text() const {
        QStringList picked;
        for (const Row& row : selected)
            picked << describe(row);
        return QStringLiteral("cursor on %1%2")
            .arg(describe(cursor),
                 multiSelect ? QStringLiteral(", selected [%1]").arg(picked.join(u' ')) : QString())
            .toStdString();
    }
};

/// The situation that puts row `at` of `rows` under the rules. Without multi-selection or with
/// nothing selected the cursor is on it; otherwise it is selected first, the others selected
/// are rows far from it in the table (other rights, states and makers, in an order that is not
/// the keys' order), and the cursor is on a row outside the selection.
Situation situationFor(const QList<Row>& rows, qsizetype at, Picked picked) {
    const qsizetype count = rows.size();
    const auto rowAfter = [&](qsizetype step) {
        return rows.at((at + step) % count);
    };
    Situation situation;
    situation.multiSelect = picked != Picked::MultiSelectOff;
    if (picked == Picked::MultiSelectOff || picked == Picked::None) {
        situation.cursor = rows.at(at);
        return situation;
    }
    // Steps of 41 and 70 rows change the rights by 3 and 5, the state and (for 41) the maker.
    const QList<qsizetype> steps{0, 41, 70};
    for (int i = 0; i < static_cast<int>(picked); ++i)
        situation.selected.append(rowAfter(steps.at(i)));
    situation.cursor = rowAfter(23);
    return situation;
}

/// GetActionRows' answer for `act` as the rules state it: without multi-selection {1, key} of
/// the current row when it qualifies; with it the count and the qualifying keys in selection
/// order, padded with empty elements to one more than the selection's size; Null when no row
/// qualifies.
QVariant expectedAnswer(const QString& act, bool reviewOn, const Situation& situation) {
    const auto qualifies = [&](const Row& row) {
        return expectedQualifies(act, reviewOn, row.book, row.state, isOwn(row));
    };
    if (!situation.multiSelect)
        return qualifies(situation.cursor) ? QVariant(QVariantList{1, situation.cursor.id})
                                           : QVariant();
    QVariantList answer(situation.selected.size() + 1);
    int count = 0;
    for (const Row& row : situation.selected)
        if (qualifies(row))
            answer[++count] = row.id;
    if (count == 0)
        return {};
    answer[0] = count;
    return answer;
}

struct RuleCase {
    std::string name;
    bool reviewOn;
    Picked picked;
    friend void PrintTo(const RuleCase& row, std::ostream* out) { *out << row.name; }
};

class ActionRules : public MainWindow, public ::testing::WithParamInterface<RuleCase> {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Replaces the base fixture's grants, so that account set 1 now has rights 1 and no longer
        // 7. This and the review setting must be in place before showWindow().
        for (int grant = 0; grant < 8; ++grant)
            host.bookGrants.insert(grant, grant);
        host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"), {0, listOf(everyKindOfRow()), {}});
        setReview(GetParam().reviewOn);
        showWindow();
    }

    // Asks the window directly, as the frame does through its MultiSelectAction. A null answer
    // means that no row qualifies; otherwise the list starts with the count.
    QVariant rowsFor(const QString& act) {
        QVariant selects;
        window->GetActionRows(frame(), selects, act);
        return selects;
    }

    /// Puts the list into `situation` (cursor and selection) and runs the idle step.
    void enter(const Situation& situation) {
        TFramTOVRIN_PLUS_List* list = frame();
        ASSERT_TRUE(list->ADODataSet1->Locate(QStringLiteral("L_ID"), situation.cursor.id, {}));
        if (situation.multiSelect) {
            qz::TVariantList& selection = *list->Selection();
            selection.Clear();
            for (const Row& row : situation.selected)
                selection.Add(row.id);
        }
        list->ActionList1->UpdateActions();
    }
};

const QStringList kActs{QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("undo"),
                        QStringLiteral("verify")};

// Every row under every selection: GetActionRows' exact answer for each action, and each
// action's enabled state after the idle step: open needs one row (the current one, or exactly
// one selected), edit one qualifying row of exactly one, delete, withdraw and review any
// qualifying row (withdraw and review stay disabled without review, where they are hidden).
TEST_P(ActionRules, AnswerAndActionsFollowTheRulesForEveryRow) {
    TFramTOVRIN_PLUS_List* list = frame();
    ASSERT_NE(list, nullptr);
    const bool reviewOn = GetParam().reviewOn;
    list->SetMultiSelect(GetParam().picked != Picked::MultiSelectOff);
    const QList<Row> rows = everyKindOfRow();
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const Situation situation = situationFor(rows, at, GetParam().picked);
        enter(situation);
        const std::string where = situation.text();
        QHash<QString, QVariant> answers;
        for (const QString& act : kActs) {
            const QVariant expected = expectedAnswer(act, reviewOn, situation);
            answers.insert(act, expected);
            EXPECT_EQ(rowsFor(act), expected) << act.toStdString() << ": " << where;
        }
        const bool oneRow = !situation.multiSelect || situation.selected.size() == 1;
        const QVariantList edits = answers.value(QStringLiteral("edit")).toList();
        EXPECT_EQ(list->acOpen->Enabled(), oneRow) << "open: " << where;
        EXPECT_EQ(list->acEdit->Enabled(), oneRow && !edits.isEmpty() && edits.first() == 1)
            << "edit: " << where;
        EXPECT_EQ(list->acDel->Enabled(), !answers.value(QStringLiteral("delete")).isNull())
            << "delete: " << where;
        EXPECT_EQ(list->acUndo->Enabled(), !answers.value(QStringLiteral("undo")).isNull())
            << "undo: " << where;
        EXPECT_EQ(list->acVerify->Enabled(), !answers.value(QStringLiteral("verify")).isNull())
            << "verify: " << where;
    }
    EXPECT_EQ(rowsFor(QStringLiteral("copy")), QVariant());
    EXPECT_EQ(rowsFor(QStringLiteral("DELETE")), rowsFor(QStringLiteral("delete")));
}

std::vector<RuleCase> everyRuleCase() {
    const std::pair<Picked, const char*> pickings[] = {{Picked::MultiSelectOff, "MultiSelectOff"},
                                                       {Picked::None, "NoneSelected"},
                                                       {Picked::One, "OneSelected"},
                                                       {Picked::Two, "TwoSelected"},
                                                       {Picked::Three, "ThreeSelected"}};
    std::vector<RuleCase> cases;
    for (const bool reviewOn : {false, true})
        for (const auto& [picked, name] : pickings)
            cases.push_back(
                {std::string(reviewOn ? "ReviewOn" : "ReviewOff") + "_" + name, reviewOn, picked});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ReviewAndSelection, ActionRules, ::testing::ValuesIn(everyRuleCase()),
                         qztest::ParamName());

/// The same window and rows, with a selection of four written out by hand.
class FourSelectedRows : public ActionRules {};

// Against rights 7 (account set 7): the state 1 rows 186 and 187 qualify for delete with review
// on, the state 3 row of another operator (191) and the state 0 row 184 too without it.
TEST_P(FourSelectedRows, AnswerTheQualifyingKeysInSelectionOrder) {
    TFramTOVRIN_PLUS_List* list = frame();
    ASSERT_NE(list, nullptr);
    list->SetMultiSelect(true);
    qz::TVariantList& selection = *list->Selection();
    selection.Clear();
    for (const QVariant& key : QVariantList{191, 186, 184, 187})
        selection.Add(key);
    const QVariantList deletes = rowsFor(QStringLiteral("delete")).toList();
    if (GetParam().reviewOn)
        EXPECT_EQ(deletes, (QVariantList{2, 186, 187, QVariant(), QVariant()}));
    else
        EXPECT_EQ(deletes, (QVariantList{4, 191, 186, 184, 187}));
    list->ActionList1->UpdateActions();
    EXPECT_TRUE(list->acDel->Enabled());
    EXPECT_FALSE(list->acEdit->Enabled());
    EXPECT_FALSE(list->acOpen->Enabled());
}

INSTANTIATE_TEST_SUITE_P(ReviewModes, FourSelectedRows,
                         ::testing::Values(RuleCase{"ReviewOff", false, Picked::MultiSelectOff},
                                           RuleCase{"ReviewOn", true, Picked::MultiSelectOff}),
                         qztest::ParamName());

TEST_F(MainWindow, AListWithoutAccountSetsTakesTheRightsOfTheWindow) {
    // Rights 2 hold the delete bit but not the edit bit, so the two questions below must differ
    // although they concern the same row.
    host.formGrant = 2;
    host.setAnswer(QStringLiteral("QZTOVRIN_PLUS_LIST"),
                   {0, listOf({{11, 0, 1, QStringLiteral("5")}}, false), {}});
    showWindow();
    QVariant selects;
    window->GetActionRows(frame(), selects, QStringLiteral("delete"));
    EXPECT_EQ(selects.toList(), (QVariantList{1, 11}));
    // selects still holds the answer for delete; the call has to reset it to null, not merely
    // leave it alone.
    window->GetActionRows(frame(), selects, QStringLiteral("edit"));
    EXPECT_TRUE(selects.isNull());
}

TEST_F(MainWindow, AFrameThatIsNotTheSelectedEntrysHasNoQualifyingRows) {
    showWindow();
    TFramTOVRIN_PLUS_List other(window.get());
    // Starts with a value, so that a null afterwards proves the call cleared it.
    QVariant selects = 1;
    window->GetActionRows(&other, selects, QStringLiteral("delete"));
    EXPECT_TRUE(selects.isNull());
}

TEST_F(MainWindow, DeleteOnTheToolBarAsksOnceAndSendsTheCurrentRecord) {
    showWindow();
    ASSERT_NE(frame(), nullptr);
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    host.queueBoxAnswer(1);
    window->btnDel->click();
    ASSERT_EQ(host.boxes().size(), 1);
    EXPECT_EQ(host.boxes().first().text, QStringLiteral("请确认是否删除当前所选的记录？"));
    const auto deletes = host.callsOf(QStringLiteral("QZTOVRIN_PLUS_DEL"));
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(attributeOf(deletes.first().params, QStringLiteral("ItemID")), QStringLiteral("11"));
    // One load from the first show and one after the deletion.
    EXPECT_EQ(listCalls().size(), 2);
}

} // namespace
