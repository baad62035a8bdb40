// What the views hear: the data set's notifications through a data source, held back while the
// controls are disabled and announced once at their enabling, writing a field, and the scoped
// active row that reads without moving or notifying.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/ActiveRowScope.h"
#include "data/DataErrors.h"
#include "data/TDataSource.h"
#include "test_dataset_fixture.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace dataset_test;
using vcl::TADODataSet;
using vcl::TDataSource;

namespace {

/// Writes down what a data source passes on, in order: its signals as words ("active",
/// "layout", "data", "record:<recNo>:<field or ->", "cursor", "disabled", "enabled"), checked
/// against its two events, which must agree with them.
class Listener {
public:
    // The words come from the signals and the two events fill separate records, so take() can hold
    // one account against the other. Only what the source passes on after this constructor is
    // recorded.
    explicit Listener(TDataSource& source) {
        QObject::connect(&source, &TDataSource::activeChanged, [this] { m_heard << "active"; });
        QObject::connect(&source, &TDataSource::layoutChanged, [this] { m_heard << "layout"; });
        QObject::connect(&source, &TDataSource::dataSetChanged, [this] { m_heard << "data"; });
        QObject::connect(&source, &TDataSource::recordChanged,
                         [this](int recNo, vcl::TField* field) {
                             m_heard << QStringLiteral("record:%1:%2")
                                            .arg(recNo)
                                            .arg(field ? field->FieldName() : QStringLiteral("-"));
                             // The word keeps just the field's name, so the pointer is kept beside
                             // it for take() to compare with what OnDataChange was given.
                             m_recordFields << field;
                         });
        QObject::connect(&source, &TDataSource::currentRecordChanged,
                         [this] { m_heard << "cursor"; });
        QObject::connect(&source, &TDataSource::controlsDisabled,
                         [this] { m_heard << "disabled"; });
        QObject::connect(&source, &TDataSource::controlsEnabled, [this] { m_heard << "enabled"; });
        source.OnDataChange = vcl::TDataChangeEvent(
            &source, [this](QObject*, vcl::TField* field) { m_dataChangeFields << field; });
        source.OnStateChange = vcl::TNotifyEvent(&source, [this](QObject*) { ++m_stateChanges; });
    }

    /// What was heard since the last call, joined by spaces ("" for nothing).
    QString take() {
        // OnStateChange must have run once for each "active" and for no other word.
        EXPECT_EQ(m_stateChanges, m_heard.count("active"));
        QList<vcl::TField*> expectedFields;
        // Rebuilds from the words the arguments OnDataChange should have had: null for a change of
        // layout, rows or cursor, and the signal's own field for a record. "active", "disabled"
        // and "enabled" add nothing, so "disabled layout cursor enabled" expects two nulls.
        for (const QString& word : std::as_const(m_heard)) {
            if (word == "layout" || word == "data" || word == "cursor")
                expectedFields << nullptr;
            else if (word.startsWith("record:"))
                expectedFields << m_recordFields.takeFirst();
        }
        // Compared as vectors: QList's own comparison hands memcmp a null pointer for two empty
        // lists, which the undefined-behaviour sanitizer stops at.
        EXPECT_EQ(std::vector<vcl::TField*>(m_dataChangeFields.begin(), m_dataChangeFields.end()),
                  std::vector<vcl::TField*>(expectedFields.begin(), expectedFields.end()))
            << "OnDataChange agrees with the signals";
        // Joined before the lists are cleared. Clearing all four records together keeps the next
        // call's comparison to what happens after this one.
        const QString heard = m_heard.join(u' ');
        m_heard.clear();
        m_recordFields.clear();
        m_dataChangeFields.clear();
        m_stateChanges = 0;
        return heard;
    }

private:
    QStringList m_heard;
    // Holds one entry for each "record:" word, in the same order, so taking from the front while
    // walking the words stays in step. An entry is null where the word ends in "-".
    QList<vcl::TField*> m_recordFields;
    QList<vcl::TField*> m_dataChangeFields;
    int m_stateChanges = 0;
};

// The cast needs en_je to be a numeric field, as it is in the fund rows; a data set with other
// columns cannot be passed here.
void setAmountFormat(TADODataSet& d, const QString& format) {
    qobject_cast<vcl::TNumericField*>(d.FieldByName("en_je"))->SetDisplayFormat(format);
}

// Writes to the row the cursor is on, so a case that wants another row has to move there first.
void setName(TADODataSet& d, const QString& name) {
    d.FieldByName("vc_name")->SetValue(name);
}

struct NotifyCase {
    std::string name;
    std::function<void(TADODataSet&)> act; // on the fund rows, cursor on row 1
    // The exact words in their order, parted by single spaces; an empty text demands silence.
    QString heard;
    // Closes the set before the source is linked, so act begins on a closed set and the closing
    // itself is not heard.
    bool startClosed = false;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure;
// without it the struct would be printed as raw bytes.
void PrintTo(const NotifyCase& row, std::ostream* out) {
    *out << row.name;
}

class DataSourceNotifications : public testing::TestWithParam<NotifyCase> {};

// The vocabulary a view follows: what each operation makes a data source pass on.
TEST_P(DataSourceNotifications, EachOperationIsHeardAsItsOwnSignalsOnce) {
    const NotifyCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    if (row.startClosed)
        dataSet.Close();
    TDataSource source;
    // Linked before the listener exists, because linking an open set is itself announced and would
    // put an extra "active" in front of the expected words.
    source.SetDataSet(&dataSet);
    Listener listener(source);
    row.act(dataSet);
    EXPECT_EQ(listener.take(), row.heard);
    // Each case has to balance its own DisableControls calls, and a surplus EnableControls must
    // not upset the count either.
    EXPECT_FALSE(dataSet.ControlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataSourceNotifications,
    testing::Values(
        NotifyCase{"Open", [](TADODataSet& d) { d.Open(); }, "active data", true},
        NotifyCase{"Close", [](TADODataSet& d) { d.Close(); }, "active"},
        NotifyCase{"NewRecordset", [](TADODataSet& d) { d.SetRecordset(fundRows()); },
                   "active active data"},
        NotifyCase{"FieldListRebuild", [](TADODataSet& d) { d.SetEnableBCD(false); }, "layout"},
        NotifyCase{"DisplayFormat", [](TADODataSet& d) { setAmountFormat(d, ",##0.00"); },
                   "layout"},
        NotifyCase{"DisplayLabelAndVisibility",
                   [](TADODataSet& d) {
                       // With the controls enabled nothing is merged: two property changes give
                       // two "layout" words.
                       d.FieldByName("vc_code")->SetDisplayLabel("代码");
                       d.FieldByName("vc_code")->SetVisible(false);
                   },
                   "layout layout"},
        NotifyCase{"EditOneRow",
                   [](TADODataSet& d) {
                       // The move from row 1 is heard first as "cursor"; the write then names both
                       // the row and the field, since a single known cell changed.
                       d.SetRecNo(3);
                       setName(d, "Omega");
                   },
                   "cursor record:3:vc_name"},
        NotifyCase{"Delete", [](TADODataSet& d) { d.Delete(); }, "data"},
        NotifyCase{"Filter",
                   [](TADODataSet& d) {
                       // Setting the text while Filtered is false changes no visible row and stays
                       // silent, so the one "data" comes from SetFiltered.
                       d.SetFilter("L_ID > 1"); // not in force yet
                       d.SetFiltered(true);
                   },
                   "data"},
        NotifyCase{"Sort", [](TADODataSet& d) { d.SetSort("L_ID DESC"); }, "data"},
        NotifyCase{"Next", [](TADODataSet& d) { d.Next(); }, "cursor"},
        NotifyCase{"FirstWhereItIs", [](TADODataSet& d) { d.First(); }, ""},
        NotifyCase{"NextPastTheEnd",
                   [](TADODataSet& d) {
                       // Last moves from row 1 to row 5 and gives the one "cursor". Next then
                       // finds no further row, and running into the end is no change of row.
                       d.Last();
                       d.Next();
                   },
                   "cursor"},
        NotifyCase{"LocateFound", [](TADODataSet& d) { d.Locate("L_ID", 3, {}); }, "cursor"},
        NotifyCase{"LocateMissing", [](TADODataSet& d) { d.Locate("L_ID", 9, {}); }, ""},
        NotifyCase{"DisabledWithoutChanges",
                   [](TADODataSet& d) {
                       d.DisableControls();
                       d.EnableControls();
                   },
                   "disabled enabled"},
        NotifyCase{"DisabledMovesThereAndBack",
                   [](TADODataSet& d) {
                       // What counts at the enabling is where the cursor ends, not how often it
                       // moved. It is back on row 1, and the Locate that finds nothing does not
                       // move it, so no "cursor" is due.
                       d.DisableControls();
                       d.Next();
                       d.Last();
                       d.First();
                       d.Locate("L_ID", 9, {});
                       d.EnableControls();
                   },
                   "disabled enabled"},
        NotifyCase{"DisabledMoves",
                   [](TADODataSet& d) {
                       // Two moves, from row 1 to 2 to 3, are announced as one "cursor" between
                       // the two bracketing words.
                       d.DisableControls();
                       d.Next();
                       d.Next();
                       d.EnableControls();
                   },
                   "disabled cursor enabled"},
        NotifyCase{"DisabledEdits",
                   [](TADODataSet& d) {
                       // Held edits are gathered by row: vc_name and vc_code of row 1 become one
                       // "record:1:-" without a field, and row 2 gets its own word, also without
                       // one. Prior brings the cursor back to row 1, so no "cursor" follows.
                       d.DisableControls();
                       setName(d, "One");
                       d.FieldByName("vc_code")->SetValue("X01");
                       d.Next();
                       setName(d, "Two");
                       d.Prior();
                       d.EnableControls();
                   },
                   "disabled record:1:- record:2:- enabled"},
        NotifyCase{"DisabledFormatAndEdit",
                   [](TADODataSet& d) {
                       // The held "layout" covers the edit of row 1, so no "record" word appears,
                       // but the move to row 2 is still announced as "cursor".
                       d.DisableControls();
                       setAmountFormat(d, ",##0.00");
                       setName(d, "One");
                       d.Next();
                       d.EnableControls();
                   },
                   "disabled layout cursor enabled"},
        NotifyCase{"DisabledWork",
                   [](TADODataSet& d) {
                       // Sorting, deleting and filtering each change the set of rows, and one
                       // "data" stands for all of them. It also swallows the held moves and the
                       // edit, which would otherwise give "cursor" and "record" words.
                       d.DisableControls();
                       d.Next();
                       d.SetSort("vc_name");
                       d.Delete();
                       d.Locate("L_ID", 5, {});
                       d.SetFilter("L_ID < 5");
                       d.SetFiltered(true);
                       setName(d, "One");
                       d.EnableControls();
                   },
                   "disabled data enabled"},
        NotifyCase{"DisabledNewRecordset",
                   [](TADODataSet& d) {
                       // With the controls enabled the same call gives "active active data". Here
                       // the set is open both before and after, so its state has not changed on
                       // balance and "layout data" is announced instead.
                       d.DisableControls();
                       d.SetRecordset(fundRows());
                       d.EnableControls();
                   },
                   "disabled layout data enabled"},
        NotifyCase{"DisabledClose",
                   [](TADODataSet& d) {
                       d.DisableControls();
                       d.Close();
                       d.EnableControls();
                   },
                   "disabled active enabled"},
        NotifyCase{"DisabledOpen",
                   [](TADODataSet& d) {
                       // The set starts closed, so the state does differ at the enabling and
                       // "active" is due. The "data" after it covers the move to row 2.
                       d.DisableControls();
                       d.Open();
                       d.Next();
                       d.EnableControls();
                   },
                   "disabled active data enabled", true},
        NotifyCase{"Nested",
                   [](TADODataSet& d) {
                       // Both moves fall inside the outer pair, so the inner EnableControls
                       // announces nothing and the two moves merge into one "cursor".
                       d.DisableControls();
                       d.DisableControls();
                       d.Next();
                       d.EnableControls();
                       d.Next();
                       d.EnableControls();
                   },
                   "disabled cursor enabled"},
        NotifyCase{"EnableWithoutDisable", [](TADODataSet& d) { d.EnableControls(); }, ""},
        NotifyCase{"ScopedReads",
                   [](TADODataSet& d) {
                       // The scope ends with the lambda, before the listener is read, so silence
                       // is required both on entering and on leaving it.
                       const vcl::ActiveRowScope scope(&d, 3);
                       EXPECT_EQ(currentId(d), 3);
                   },
                   ""},
        NotifyCase{"PositionalReads",
                   [](TADODataSet& d) {
                       // Row numbers count from 1. The value of row 4 is read while the cursor
                       // stays on row 1.
                       EXPECT_EQ(d.ValueAt(4, d.FieldByName("vc_name")), QVariant("Gamma"));
                   },
                   ""}),
    qztest::ParamName());

TEST(DisableControls, CallsNestAndOnlyTheLastEnableAnnounces) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    TDataSource source;
    source.SetDataSet(&dataSet);
    Listener listener(source);

    dataSet.DisableControls();
    dataSet.DisableControls();
    dataSet.Next();
    dataSet.EnableControls();
    // One of two calls has been undone, so the controls are still disabled. The listener has heard
    // a single "disabled" for both calls and nothing yet of the move.
    EXPECT_TRUE(dataSet.ControlsDisabled());
    EXPECT_EQ(listener.take(), "disabled");
    dataSet.Next();
    dataSet.EnableControls();
    EXPECT_FALSE(dataSet.ControlsDisabled());
    // The move made before the inner enable and the one after it are announced together, once.
    EXPECT_EQ(listener.take(), "cursor enabled");
    EXPECT_EQ(dataSet.RecNo(), 3) << "the moves themselves happened";
}

// Two edited rows are announced one by one in the DisabledEdits case; with a hundred, a single
// "data" takes the place of a hundred "record" words.
TEST(DisableControls, ManyRowsWrittenAreAnnouncedAsTheWholeSet) {
    TADODataSet dataSet;
    dataSet.SetRecordset(numberedRows(100));
    TDataSource source;
    source.SetDataSet(&dataSet);
    Listener listener(source);
    dataSet.DisableControls();
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        dataSet.FieldByName("L_ID")->SetValue(dataSet.RecNo() * 10);
    // The loop leaves the cursor at the end, so it is put back on the first row before the
    // enabling.
    dataSet.First();
    dataSet.EnableControls();
    EXPECT_EQ(listener.take(), "disabled data enabled");
    // Shows that the loop reached the last row: row 100 holds 100 * 10 = 1000.
    EXPECT_EQ(dataSet.ValueAt(100, dataSet.FieldByName("L_ID")), QVariant(1000LL));
}

TEST(FieldSetValue, WritesTheCursorsRowForEveryRecordSetOfTheStorage) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    // The clone has its own lock type but shares the stored rows, so it shows whether a write
    // through the data set reached the storage.
    const ado::RecordsetPtr other = dataSet.Recordset()->Clone(ado::adLockReadOnly);
    dataSet.SetRecNo(2);
    vcl::TField* amount = dataSet.FieldByName("en_je");
    {
        // Reads and writes part ways inside a scope: fields read row 4 here, while SetValue still
        // writes to the cursor's row 2.
        const vcl::ActiveRowScope scope(&dataSet, 4);
        amount->SetValue("12.5");
    }
    EXPECT_EQ(amount->AsString(), "12.5") << "the cursor's row, not the scoped one";
    // The clone is read by column position, where 3 is en_je. The text "12.5" has been stored as a
    // decimal and not as text.
    EXPECT_EQ(other->ValueAt(2, 3), QVariant::fromValue(*ado::Decimal::fromText("12.5")));
    EXPECT_TRUE(other->ValueAt(4, 3).isNull());
    EXPECT_TRUE(dataSet.Locate("vc_name", "Beta", {})) << "a look-up sees the value written";
    // Locate has just found row 2, so this write renames that row. Looking up the old name before
    // the write and again after it would expose a look-up that still answers from the old values.
    dataSet.FieldByName("vc_name")->SetValue("Omega");
    EXPECT_TRUE(dataSet.Locate("vc_name", "Omega", {}));
    // Row 3 holds "beta", which does not match because Locate without options respects case.
    EXPECT_FALSE(dataSet.Locate("vc_name", "Beta", {}));

    EXPECT_THROW(amount->SetValue("lots"), vcl::EDatabaseError);
    EXPECT_EQ(amount->AsString(), "12.5") << "a refused value writes nothing";

    // Two more refusals: a record set opened read-only, and one without rows, where there is no
    // current row to write to.
    TADODataSet readOnly;
    readOnly.SetRecordset(fundRows()->Clone(ado::adLockReadOnly));
    EXPECT_THROW(readOnly.FieldByName("vc_name")->SetValue("x"), vcl::EDatabaseError);
    TADODataSet empty;
    empty.SetRecordset(numberedRows(0));
    EXPECT_THROW(empty.FieldByName("L_ID")->SetValue(1), vcl::EDatabaseError);
}

TEST(DataSourceLink, StateFollowsTheLinkEnabledAndTheDataSetsLife) {
    // Held by pointer so that the test can destroy the data set while the source is still linked
    // to it.
    auto dataSet = std::make_unique<TADODataSet>();
    dataSet->SetRecordset(fundRows());
    TADODataSet other;
    other.SetRecordset(numberedRows(2));
    TADODataSet closed;
    TDataSource source;
    EXPECT_EQ(source.State(), vcl::dsInactive);
    EXPECT_TRUE(source.Enabled());
    Listener listener(source);

    source.SetDataSet(dataSet.get());
    EXPECT_EQ(source.State(), vcl::dsBrowse);
    EXPECT_EQ(listener.take(), "active");
    source.SetDataSet(&other); // open to open: new rows, same state
    EXPECT_EQ(listener.take(), "data");
    source.SetDataSet(&closed);
    // Going from an open set to one that never had a record set changes the state from browse to
    // inactive, so "active" is heard and not "data".
    EXPECT_EQ(listener.take(), "active");
    other.Next(); // no longer linked
    other.DisableControls();
    other.EnableControls();
    EXPECT_EQ(listener.take(), "");

    source.SetDataSet(dataSet.get());
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), vcl::dsInactive);
    dataSet->Next();
    dataSet->DisableControls();
    dataSet->EnableControls();
    dataSet->FieldByName("vc_name")->SetValue("Omega");
    // One "active" is from linking the open set again and one from disabling the source. The move,
    // the disable and enable pair and the write that follow are not passed on.
    EXPECT_EQ(listener.take(), "active active");
    source.SetEnabled(true);
    EXPECT_EQ(source.property("DataSet").value<vcl::TDataSet*>(), dataSet.get());
    // Enabling reports the change of state alone; what happened while the source was disabled is
    // not made up for.
    EXPECT_EQ(listener.take(), "active");

    // Destroying the data set must clear the source's pointer and announce the change of state,
    // since nobody calls SetDataSet(nullptr).
    dataSet.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.State(), vcl::dsInactive);
    EXPECT_EQ(listener.take(), "active");
}

// A view that pauses between controlsDisabled and controlsEnabled is never left paused, however
// the link changes in between.
TEST(DataSourceLink, ControlsDisabledAndEnabledComeInPairsAcrossLinkChanges) {
    auto busy = std::make_unique<TADODataSet>();
    busy->SetRecordset(fundRows());
    TADODataSet other;
    other.SetRecordset(numberedRows(2));
    TDataSource source;
    source.SetDataSet(&other);
    Listener listener(source);

    // Disabled before it is linked, so the source cannot pass on a signal here. It has to ask the
    // data set's state when linking and say "disabled" itself.
    busy->DisableControls();
    source.SetDataSet(busy.get());
    EXPECT_EQ(listener.take(), "data disabled") << "linked in the middle of a batch";
    source.SetDataSet(&other);
    // The set left behind is still disabled and its enabling would no longer be heard, so the
    // source gives the closing "enabled" as part of the change of link.
    EXPECT_EQ(listener.take(), "data enabled");
    source.SetDataSet(busy.get());
    source.SetEnabled(false);
    // Linking gives "data disabled" and switching the source off gives "active enabled": switching
    // off closes the pair just as unlinking does.
    EXPECT_EQ(listener.take(), "data disabled active enabled");
    source.SetEnabled(true);
    EXPECT_EQ(listener.take(), "active disabled");
    // EnableControls is never called on this set, so the "enabled" must come from its destruction.
    busy.reset();
    EXPECT_EQ(listener.take(), "active enabled") << "destroyed in the middle of a batch";
}

// --- the scoped active row ---

TEST(ActiveRowScope, FieldsReadTheScopedRowWithoutMovingTheCursor) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    QSignalSpy moved(&dataSet, &vcl::TDataSet::currentRecordChanged);
    QSignalSpy changed(&dataSet, &vcl::TDataSet::dataSetChanged);
    dataSet.SetRecNo(2);
    // Drops the signal of the move to row 2, so the counts below concern the scopes and the one
    // Next alone.
    moved.clear();
    vcl::TField* name = dataSet.FieldByName("vc_name");
    const vcl::TBookmark second = dataSet.GetBookmark();
    {
        const vcl::ActiveRowScope outer(&dataSet, 4);
        EXPECT_EQ(name->AsString(), "Gamma");
        // RecNo reports the scoped row too, so it does not tell where the cursor is until the
        // scope ends.
        EXPECT_EQ(dataSet.RecNo(), 4);
        EXPECT_TRUE(dataSet.FieldByName("en_je")->IsNull());
        {
            const vcl::ActiveRowScope inner(&dataSet, 5);
            EXPECT_EQ(name->AsString(), "Delta");
            EXPECT_EQ(dataSet.RecNo(), 5);
            {
                // Row 6 of five is accepted: fields read as null and the bookmark is null.
                const vcl::ActiveRowScope beyond(&dataSet, 6);
                EXPECT_TRUE(name->IsNull());
                EXPECT_TRUE(dataSet.GetBookmark().IsNull());
            }
        }
        // Leaving the inner scopes returns to the outer scope's row 4 and not to the cursor's row
        // 2.
        EXPECT_EQ(name->AsString(), "Gamma");
        const vcl::TBookmark fourth = dataSet.GetBookmark();
        EXPECT_NE(fourth, second);

        // Moves act on the cursor; reads stay on the scoped row.
        dataSet.Next();
        EXPECT_EQ(name->AsString(), "Gamma");
        EXPECT_EQ(moved.count(), 1);
        moved.clear();
    }
    // The Next inside the scope went from the cursor's row 2 to row 3, not from the scoped row 4
    // to row 5.
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(name->AsString(), "beta");
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    const vcl::ActiveRowScope none(nullptr, 1); // no data set: nothing happens
    EXPECT_EQ(dataSet.RecNo(), 3);
}

TEST(ActiveRowScope, AScopedRowInASortedAndFilteredDataSetIsItsNthVisibleRow) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    dataSet.SetSort("vc_name");
    dataSet.SetFilter("L_ID <> 1");
    dataSet.SetFiltered(true);
    QStringList painted;
    // RecordCount counts the rows that pass the filter, four here, and the scope takes its row
    // number in that sorted order.
    for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo) {
        const vcl::ActiveRowScope scope(&dataSet, recNo);
        painted << dataSet.FieldByName("vc_name")->AsString();
    }
    // "beta" stands next to "Beta" and ahead of "Delta", so the sort ignores case; by character
    // codes it would come last.
    EXPECT_EQ(painted.join(u','), "Beta,beta,Delta,Gamma");
    EXPECT_EQ(dataSet.RecNo(), 1);
}

} // namespace
