// What the controls hear: the data set's notifications through a data source, held back while
// the controls are disabled, and the scoped active row that reads without moving or notifying.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/ActiveRowScope.h"
#include "data/TDataSource.h"
#include "test_dataset_fixture.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace dataset_test;
using vcl::TADODataSet;
using vcl::TDataSource;

namespace {

/// Counts what a data source passes on: its three signals and its two events, which must agree.
class Listener {
public:
    explicit Listener(TDataSource& source)
        : m_active(&source, &TDataSource::activeChanged),
          m_dataSet(&source, &TDataSource::dataSetChanged),
          m_current(&source, &TDataSource::currentRecordChanged) {
        source.OnDataChange = vcl::TDataChangeEvent(&source, [this](QObject*, vcl::TField* field) {
            ++m_dataChanges;
            m_fieldGiven |= field != nullptr;
        });
        source.OnStateChange = vcl::TNotifyEvent(&source, [this](QObject*) { ++m_stateChanges; });
    }

    /// "a<activeChanged> d<dataSetChanged> c<currentRecordChanged>", e.g. "a0 d1 c0".
    QString heard() const {
        EXPECT_EQ(m_stateChanges, m_active.count());
        EXPECT_EQ(m_dataChanges, m_dataSet.count() + m_current.count());
        EXPECT_FALSE(m_fieldGiven);
        return QStringLiteral("a%1 d%2 c%3")
            .arg(m_active.count())
            .arg(m_dataSet.count())
            .arg(m_current.count());
    }

private:
    QSignalSpy m_active;
    QSignalSpy m_dataSet;
    QSignalSpy m_current;
    int m_dataChanges = 0;
    int m_stateChanges = 0;
    bool m_fieldGiven = false;
};

struct NotifyCase {
    std::string name;
    std::function<void(TADODataSet&)> act; // on the fund rows, cursor on row 1
    QString heard;
};

class DataSourceNotifications : public testing::TestWithParam<NotifyCase> {};

TEST_P(DataSourceNotifications, EachChangeIsHeardOnceAndHeldBackWhileDisabled) {
    const NotifyCase& row = GetParam();
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    TDataSource source;
    source.SetDataSet(&dataSet);
    const Listener listener(source);
    row.act(dataSet);
    EXPECT_EQ(listener.heard(), row.heard);
    EXPECT_FALSE(dataSet.ControlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataSourceNotifications,
    testing::Values(
        NotifyCase{"Next", [](TADODataSet& d) { d.Next(); }, "a0 d0 c1"},
        NotifyCase{"FirstWhereItIs", [](TADODataSet& d) { d.First(); }, "a0 d0 c0"},
        NotifyCase{"NextPastTheEnd",
                   [](TADODataSet& d) {
                       d.Last();
                       d.Next();
                   },
                   "a0 d0 c1"},
        NotifyCase{"RecNo", [](TADODataSet& d) { d.SetRecNo(4); }, "a0 d0 c1"},
        NotifyCase{"LocateFound", [](TADODataSet& d) { d.Locate("L_ID", 3, {}); }, "a0 d0 c1"},
        NotifyCase{"LocateMissing", [](TADODataSet& d) { d.Locate("L_ID", 9, {}); }, "a0 d0 c0"},
        NotifyCase{"Filter",
                   [](TADODataSet& d) {
                       d.SetFilter("L_ID > 1");
                       d.SetFiltered(true);
                   },
                   "a0 d1 c0"},
        NotifyCase{"Sort", [](TADODataSet& d) { d.SetSort("L_ID DESC"); }, "a0 d1 c0"},
        NotifyCase{"Delete", [](TADODataSet& d) { d.Delete(); }, "a0 d1 c0"},
        NotifyCase{"NewRecordset", [](TADODataSet& d) { d.SetRecordset(fundRows()); }, "a2 d1 c0"},
        NotifyCase{"Close", [](TADODataSet& d) { d.Close(); }, "a1 d0 c0"},
        NotifyCase{"DisabledWork",
                   [](TADODataSet& d) {
                       d.DisableControls();
                       d.Next();
                       d.SetSort("vc_name");
                       d.Delete();
                       d.Locate("L_ID", 5, {});
                       d.SetFilter("L_ID < 5");
                       d.SetFiltered(true);
                       d.EnableControls();
                   },
                   "a0 d1 c0"},
        NotifyCase{"DisabledNewRecordset",
                   [](TADODataSet& d) {
                       d.DisableControls();
                       d.SetRecordset(fundRows());
                       d.EnableControls();
                   },
                   "a0 d1 c0"},
        NotifyCase{"DisabledClose",
                   [](TADODataSet& d) {
                       d.DisableControls();
                       d.Close();
                       d.EnableControls();
                   },
                   "a1 d0 c0"},
        NotifyCase{"EnableWithoutDisable", [](TADODataSet& d) { d.EnableControls(); }, "a0 d0 c0"},
        NotifyCase{"ScopedReads",
                   [](TADODataSet& d) {
                       const vcl::ActiveRowScope scope(&d, 3);
                       EXPECT_EQ(currentId(d), 3);
                   },
                   "a0 d0 c0"}),
    qztest::ParamName());

TEST(DisableControls, CallsNestAndOnlyTheLastEnableNotifies) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    TDataSource source;
    source.SetDataSet(&dataSet);
    const Listener listener(source);

    dataSet.DisableControls();
    dataSet.DisableControls();
    dataSet.Next();
    dataSet.EnableControls();
    EXPECT_TRUE(dataSet.ControlsDisabled());
    EXPECT_EQ(listener.heard(), "a0 d0 c0");
    dataSet.Next();
    dataSet.EnableControls();
    EXPECT_FALSE(dataSet.ControlsDisabled());
    EXPECT_EQ(listener.heard(), "a0 d1 c0");
    EXPECT_EQ(dataSet.RecNo(), 3) << "the moves themselves happened";
}

TEST(DataSourceLink, StateFollowsTheLinkEnabledAndTheDataSetsLife) {
    auto dataSet = std::make_unique<TADODataSet>();
    dataSet->SetRecordset(fundRows());
    TADODataSet other;
    other.SetRecordset(numberedRows(2));
    TADODataSet closed;
    TDataSource source;
    EXPECT_EQ(source.State(), vcl::dsInactive);
    EXPECT_TRUE(source.Enabled());
    const Listener listener(source);

    source.SetDataSet(dataSet.get());
    EXPECT_EQ(source.State(), vcl::dsBrowse);
    EXPECT_EQ(listener.heard(), "a1 d0 c0");
    source.SetDataSet(&other); // open to open: new rows, same state
    EXPECT_EQ(listener.heard(), "a1 d1 c0");
    source.SetDataSet(&closed);
    EXPECT_EQ(listener.heard(), "a2 d1 c0");
    other.Next(); // no longer linked
    EXPECT_EQ(listener.heard(), "a2 d1 c0");

    source.SetDataSet(dataSet.get());
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), vcl::dsInactive);
    dataSet->Next();
    EXPECT_EQ(listener.heard(), "a4 d1 c0");
    source.SetEnabled(true);
    EXPECT_EQ(source.property("DataSet").value<vcl::TDataSet*>(), dataSet.get());

    dataSet.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.State(), vcl::dsInactive);
    EXPECT_EQ(listener.heard(), "a6 d1 c0");
}

// --- the scoped active row ---

TEST(ActiveRowScope, FieldsReadTheScopedRowWithoutMovingTheCursor) {
    TADODataSet dataSet;
    dataSet.SetRecordset(fundRows());
    QSignalSpy moved(&dataSet, &vcl::TDataSet::currentRecordChanged);
    QSignalSpy changed(&dataSet, &vcl::TDataSet::dataSetChanged);
    dataSet.SetRecNo(2);
    moved.clear();
    vcl::TField* name = dataSet.FieldByName("vc_name");
    const vcl::TBookmark second = dataSet.GetBookmark();
    {
        const vcl::ActiveRowScope outer(&dataSet, 4);
        EXPECT_EQ(name->AsString(), "Gamma");
        EXPECT_EQ(dataSet.RecNo(), 4);
        EXPECT_TRUE(dataSet.FieldByName("en_je")->IsNull());
        {
            const vcl::ActiveRowScope inner(&dataSet, 5);
            EXPECT_EQ(name->AsString(), "Delta");
            EXPECT_EQ(dataSet.RecNo(), 5);
            {
                const vcl::ActiveRowScope beyond(&dataSet, 6);
                EXPECT_TRUE(name->IsNull());
                EXPECT_TRUE(dataSet.GetBookmark().IsNull());
            }
        }
        EXPECT_EQ(name->AsString(), "Gamma");
        const vcl::TBookmark fourth = dataSet.GetBookmark();
        EXPECT_NE(fourth, second);

        // Moves act on the cursor; reads stay on the scoped row.
        dataSet.Next();
        EXPECT_EQ(name->AsString(), "Gamma");
        EXPECT_EQ(moved.count(), 1);
        moved.clear();
    }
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
    for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo) {
        const vcl::ActiveRowScope scope(&dataSet, recNo);
        painted << dataSet.FieldByName("vc_name")->AsString();
    }
    EXPECT_EQ(painted.join(u','), "Beta,beta,Delta,Gamma");
    EXPECT_EQ(dataSet.RecNo(), 1);
}

} // namespace
