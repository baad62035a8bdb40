// The main window's idle-time update of the record list's actions, with review on and
// multi-selection: every rule of the review workflow walks the selection over a read-only
// copy of the list (open, add, edit, delete, withdraw, review). The operator has no rights, so
// no row qualifies and every walk goes over the whole selection (the worst case). Two cases:
//   idle_rules         the list in the order the server sent it;
//   idle_rules_sorted  the list sorted by a column title (vc_fundname), as operators do.
// Peer: the same rules (RowQualifies) over the same selection, each key looked up in a hash
// map of the rows' facts made beforehand, with the same stop at the first qualifying row.
// Outside the timing: the host's answers, the window, its list of 10^5 rows and the selection
// of one row in ten; the peer's hash map.

#include "HostServices.h"
#include "ListData.h"
#include "SideBySide.h"
#include "TVariantList.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "records/QzTOVRIN_PLUSFrm.h"
#include "records/QzTOVRIN_PLUS_List.h"
#include "records/QzTOVRIN_PLUS_Rules.h"

#include <QApplication>
#include <QHash>
#include <map>
#include <memory>

namespace {

constexpr int kSelectEvery = 10;
constexpr int kOperator = 1;

void installHost(int rows) {
    qz::HostServices services;
    const QString list = qzbench::listXml(rows);
    services.businessMethod = [list](const QString& service, const QString&, QString& data,
                                     QString&) {
        if (service == QLatin1String("QZTOVRIN_PLUS_LIST"))
            data = list;
        return 0;
    };
    services.currentUserID = [] {
        return kOperator;
    };
    services.bookGrant = [](int) {
        return 0;
    };
    services.formGrant = [](const QWidget*) {
        return 0;
    };
    services.dictionary = [](const QString& name) {
        QList<qz::DictionaryEntry> books;
        if (name == QStringLiteral("用户账套"))
            for (int book = 1; book <= 40; ++book)
                books.append({QString::number(book), QStringLiteral("账套%1").arg(book)});
        return books;
    };
    services.reviewMode = [](const QString&) {
        return 1;
    };
    qz::InstallHostServices(std::move(services));
}

struct WindowFixture {
    std::unique_ptr<tovrin::TFrmTOVRIN_PLUS> window;
    tovrin::TFramTOVRIN_PLUS_List* frame = nullptr;
    QVariantList selected;
};

std::unique_ptr<WindowFixture> makeWindow(int rows, bool sorted) {
    installHost(rows);
    auto made = std::make_unique<WindowFixture>();
    made->window.reset(vcl::CreateForm<tovrin::TFrmTOVRIN_PLUS>(nullptr));
    made->window->show();
    QCoreApplication::processEvents();
    made->frame =
        qobject_cast<tovrin::TFramTOVRIN_PLUS_List*>(made->window->SelectedEntry()->EntryFrame);
    if (sorted)
        made->frame->ADODataSet1->SetSort(QStringLiteral("vc_fundname"));
    made->frame->SetMultiSelect(true);
    qz::TVariantList& selection = *made->frame->Selection();
    selection.Clear();
    const QVariantList ids =
        qzbench::columnValues(*made->frame->ADODataSet1->Recordset(), qzbench::colId);
    for (int i = 0; i < ids.size(); i += kSelectEvery) {
        selection.Add(ids.at(i));
        made->selected.append(ids.at(i));
    }
    return made;
}

/// The rows' facts by key, as a peer that knew the list beforehand holds them.
struct PeerRow {
    int book = 0;
    tovrin::RowFacts facts;
};
struct PeerFixture {
    QHash<qlonglong, PeerRow> rows;
    QHash<int, int> grants;
    QVariantList selected;
};

std::unique_ptr<PeerFixture> makePeer(int rows) {
    auto made = std::make_unique<PeerFixture>();
    const ado::RecordsetPtr list = qzbench::listRecordset(rows);
    const QVariantList ids = qzbench::columnValues(*list, qzbench::colId);
    const QVariantList books = qzbench::columnValues(*list, qzbench::colAccountSet);
    const QVariantList states = qzbench::columnValues(*list, qzbench::colState);
    const QVariantList makers = qzbench::columnValues(*list, qzbench::colMaker);
    for (int i = 0; i < ids.size(); ++i) {
        made->grants.insert(books.at(i).toInt(), 0);
        made->rows.insert(
            ids.at(i).toLongLong(),
            {books.at(i).toInt(), {0, states.at(i).toInt(), makers.at(i).toString()}});
        if (i % kSelectEvery == 0)
            made->selected.append(ids.at(i));
    }
    return made;
}

struct Fixtures {
    std::map<std::pair<int, bool>, std::unique_ptr<WindowFixture>> windows;
    std::map<int, std::unique_ptr<PeerFixture>> peers;
};

Fixtures& fixtures() {
    static Fixtures all;
    return all;
}

void idleOurs(benchmark::State& state, bool sorted) {
    const int rows = static_cast<int>(state.range(0));
    auto& made = fixtures().windows[{rows, sorted}];
    if (!made)
        made = makeWindow(rows, sorted);
    for (auto _ : state)
        made->frame->ActionList1->UpdateActions();
    benchmark::DoNotOptimize(made->frame->acDel->Enabled());
}

void idlePeer(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto& made = fixtures().peers[rows];
    if (!made)
        made = makePeer(rows);
    const QString me = QString::number(kOperator);
    for (auto _ : state) {
        int enabled = 0;
        for (tovrin::RowAction act :
             {tovrin::RowAction::Delete, tovrin::RowAction::Undo, tovrin::RowAction::Verify}) {
            for (const QVariant& key : made->selected) {
                PeerRow row = made->rows.value(key.toLongLong());
                row.facts.grant = made->grants.value(row.book);
                if (tovrin::RowQualifies(act, true, row.facts, me)) {
                    ++enabled;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(enabled);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qzbench::registerPair(
        "idle_rules", {100'000}, [](benchmark::State& s) { idleOurs(s, false); }, idlePeer);
    qzbench::registerPair(
        "idle_rules_sorted", {100'000}, [](benchmark::State& s) { idleOurs(s, true); }, idlePeer);
    const int status = qzbench::runSideBySide(
        argc, argv, {{"idle_rules", 3.0, 100'000}, {"idle_rules_sorted", 3.0, 100'000}});
    fixtures() = Fixtures();
    return status;
}
