// The list frame's grid on the record list, offscreen. Four cases:
//   grid_screen      painting one screen of the grid (twelve columns, the cell pipeline with
//                    the frame's cell parameters and cell drawing); peer: a plain QTableView
//                    over a minimal QAbstractTableModel answering the same display strings
//                    from a table made beforehand. The figure must not grow with the rows.
//   grid_selected    at each size, one screen of the frame with every row selected (the
//                    check-box column asks the selection about each painted row); peer: the
//                    same screen with no row selected.
//   select_all       the "_Select" title's select-all over every row (each row's key read
//                    through the scoped row and offered to OnCanSelect); peer: a hand loop
//                    adding the same keys, read from the extracted column, to a TVariantList.
//   prune            the refresh's pruning of a selection of every row (each kept key located
//                    again); peer: a hand loop looking each selected key up in a hash of the
//                    list's keys and keeping the found ones.
// Outside the timing: the data, the frame, its columns, the display strings of the peer, and
// for prune the selection made again before each round.

#include "ListData.h"
#include "SideBySide.h"
#include "TVariantList.h"
#include "data/TField.h"
#include "listframe/Base_ListFrame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 500;
// The peer's table holds the strings of this many rows, which more than fill a screen.
constexpr int kPeerRows = 64;

const char* const kFields[] = {"L_ID",      "L_ZTBH",  "L_TYPE",  "D_DJRQ", "D_CQRQ", "vc_fundname",
                               "EN_DWSQJE", "en_qyfe", "en_qyje", "vc_llr", "state",  "VC_FHR"};

/// A frame over `rows` rows with a column for every field, shown at one size.
struct FrameFixture {
    std::unique_ptr<vcl::TADODataSet> dataSet;
    std::unique_ptr<listframe::TBaseListFrame> frame;
    std::vector<QVariant> ids;
};

std::unique_ptr<FrameFixture> makeFrame(int rows, bool multiSelect) {
    auto made = std::make_unique<FrameFixture>();
    made->dataSet = qzbench::openDataSet(qzbench::listRecordset(rows));
    made->frame = std::make_unique<listframe::TBaseListFrame>();
    vcl::TADODataSet* shown = made->dataSet.get();
    made->frame->OnRefresh = listframe::TRefreshEvent(
        made->frame.get(), [shown](vcl::TDataSet*& dataSet) { dataSet = shown; });
    made->frame->SetLookField(QStringLiteral("L_ID"));
    for (const char* field : kFields)
        made->frame->FindColumn(QString::fromLatin1(field), true)->SetWidth(80);
    made->frame->SetVerifyEnabled(true);
    made->frame->RefreshList();
    if (multiSelect)
        made->frame->SetMultiSelect(true);
    made->frame->resize(kWidth, kHeight);
    made->frame->show();
    for (const QVariant& id : qzbench::columnValues(*made->dataSet->Recordset(), qzbench::colId))
        made->ids.push_back(id);
    return made;
}

struct PeerFixture;

/// The widgets of every case, freed before the application object goes.
struct Fixtures {
    std::map<std::pair<int, bool>, std::unique_ptr<FrameFixture>> frames;
    std::map<int, std::unique_ptr<PeerFixture>> peers;
};

Fixtures& fixtures() {
    static Fixtures all;
    return all;
}

FrameFixture& fixture(int rows, bool multiSelect) {
    auto& slot = fixtures().frames[{rows, multiSelect}];
    if (!slot)
        slot = makeFrame(rows, multiSelect);
    return *slot;
}

void paintOnce(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

/// The least a table of strings can answer a view with.
class StringTable : public QAbstractTableModel {
public:
    StringTable(int rows, std::vector<QStringList> texts)
        : m_rows(rows), m_texts(std::move(texts)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(std::size(kFields));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return m_texts[size_t(index.row() % kPeerRows)].value(index.column());
    }

private:
    int m_rows;
    std::vector<QStringList> m_texts;
};

struct PeerFixture {
    std::unique_ptr<StringTable> model;
    std::unique_ptr<QTableView> view;
};

PeerFixture& peerFixture(int rows) {
    auto& slot = fixtures().peers[rows];
    if (slot)
        return *slot;
    FrameFixture& frame = fixture(rows, false);
    std::vector<QStringList> texts;
    for (int recNo = 1; recNo <= kPeerRows && recNo <= rows; ++recNo) {
        QStringList row;
        for (const char* field : kFields) {
            const QVariant value = frame.dataSet->ValueAt(
                recNo, frame.dataSet->FieldByName(QString::fromLatin1(field)));
            row << value.toString();
        }
        texts.push_back(row);
    }
    slot = std::make_unique<PeerFixture>();
    PeerFixture& made = *slot;
    made.model = std::make_unique<StringTable>(rows, std::move(texts));
    made.view = std::make_unique<QTableView>();
    made.view->setModel(made.model.get());
    made.view->verticalHeader()->setDefaultSectionSize(
        frame.frame->DBGridEh1->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < int(std::size(kFields)); ++c)
        made.view->setColumnWidth(c, 80);
    made.view->resize(kWidth, kHeight);
    made.view->show();
    return made;
}

void screenOurs(benchmark::State& state) {
    FrameFixture& data = fixture(int(state.range(0)), false);
    for (auto _ : state)
        paintOnce(*data.frame);
}

void screenPeer(benchmark::State& state) {
    PeerFixture& data = peerFixture(int(state.range(0)));
    for (auto _ : state)
        paintOnce(*data.view);
}

/// The multi-select frame with every row selected (`all`) or none.
void selectedScreen(benchmark::State& state, bool all) {
    FrameFixture& data = fixture(int(state.range(0)), true);
    qz::TVariantList* selection = data.frame->Selection();
    selection->Clear();
    if (all)
        for (const QVariant& id : data.ids)
            selection->Add(id);
    for (auto _ : state)
        paintOnce(*data.frame);
}

void selectAllOurs(benchmark::State& state) {
    FrameFixture& data = fixture(int(state.range(0)), true);
    vcl::TColumnEh* select = data.frame->FindColumn(QStringLiteral("_Select"), false);
    for (auto _ : state) {
        state.PauseTiming();
        data.frame->Selection()->Clear();
        state.ResumeTiming();
        data.frame->GridTitleClick(select);
    }
    if (data.frame->SelectionCount() != int(data.ids.size()))
        state.SkipWithError("select-all missed rows");
}

void selectAllPeer(benchmark::State& state) {
    FrameFixture& data = fixture(int(state.range(0)), true);
    for (auto _ : state) {
        qz::TVariantList selection;
        for (const QVariant& id : data.ids) {
            bool allowed = true;
            benchmark::DoNotOptimize(allowed);
            if (allowed)
                selection.Add(id);
        }
        benchmark::DoNotOptimize(selection.Count());
    }
}

void pruneOurs(benchmark::State& state) {
    FrameFixture& data = fixture(int(state.range(0)), true);
    for (auto _ : state) {
        state.PauseTiming();
        qz::TVariantList* selection = data.frame->Selection();
        selection->Clear();
        for (const QVariant& id : data.ids)
            selection->Add(id);
        state.ResumeTiming();
        data.frame->RefreshList();
    }
}

void prunePeer(benchmark::State& state) {
    FrameFixture& data = fixture(int(state.range(0)), true);
    QHash<qlonglong, int> keys;
    for (size_t i = 0; i < data.ids.size(); ++i)
        keys.insert(data.ids[i].toLongLong(), int(i));
    for (auto _ : state) {
        state.PauseTiming();
        qz::TVariantList selection;
        for (const QVariant& id : data.ids)
            selection.Add(id);
        state.ResumeTiming();
        for (int i = selection.Count() - 1; i >= 0; --i)
            if (!keys.contains(selection.Get(i).toLongLong()))
                selection.Delete(i);
        benchmark::DoNotOptimize(selection.Count());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qzbench::registerPair("grid_screen", {10'000, 1'000'000}, screenOurs, screenPeer);
    qzbench::registerPair(
        "grid_selected", {100'000}, [](benchmark::State& s) { selectedScreen(s, true); },
        [](benchmark::State& s) { selectedScreen(s, false); });
    qzbench::registerPair("select_all", {100'000}, selectAllOurs, selectAllPeer);
    qzbench::registerPair("prune", {100'000}, pruneOurs, prunePeer);
    const int status = qzbench::runSideBySide(argc, argv,
                                              {{"grid_screen", 2.0, 1'000'000},
                                               {"grid_selected", 1.5, 100'000},
                                               {"select_all", 3.0, 100'000},
                                               {"prune", 3.0, 100'000}});
    fixtures() = Fixtures();
    return status;
}
