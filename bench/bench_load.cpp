// Loading the record list: the list service's ADO XML into an open data set, against pugixml's
// own parse of the same document into its DOM. "load" starts both sides from the QString the
// text arrives in, so both pay its conversion to UTF-8; "load_bytes" starts both from the
// document's UTF-8 bytes (a file's or a reply's), which pugixml parses as they are
// (load_buffer copies them, as our reader copies each piece it parses).
//
// The table gives real time and the CPU time of the whole process: our reader hands pieces to
// idle pool threads, so on a machine with idle cores its real time is far below its CPU time.
// The CPU goals are for one core, where the reader works alone as on a busy machine: run the
// program under `taskset -c N` to judge them.
//
// Both sides run on memory the process has touched before: glibc is told to keep what is freed
// and to serve large blocks from its heap. Left to its own rules, whether a side's buffers come
// back as fresh pages from the kernel depends on what the rounds before it left behind; the
// peer's time then swung between 25 and 89 ms from one run to the next, ours hardly at all.

#include "ListData.h"
#include "SideBySide.h"
#include "data/AdoXml.h"

#include <malloc.h>
#include <map>
#include <pugixml.hpp>
#include <utility>

namespace {

const QString& listText(int rows) {
    static std::map<int, QString> texts;
    auto found = texts.find(rows);
    if (found == texts.end())
        found = texts.emplace(rows, qzbench::listXml(rows)).first;
    return found->second;
}

const QByteArray& listBytes(int rows) {
    static std::map<int, QByteArray> bytes;
    auto found = bytes.find(rows);
    if (found == bytes.end())
        found = bytes.emplace(rows, listText(rows).toUtf8()).first;
    return found->second;
}

template <typename Read> void openDataSet(benchmark::State& state, int rows, Read read) {
    for (auto _ : state) {
        QString error;
        ado::RecordsetPtr recordset = read(&error);
        if (!recordset) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        vcl::TADODataSet dataSet;
        dataSet.SetRecordset(std::move(recordset));
        benchmark::DoNotOptimize(dataSet.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void loadIntoDataSet(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString& text = listText(rows);
    openDataSet(state, rows, [&](QString* error) { return ado::XmlToRecordset(text, error); });
}

void loadBytesIntoDataSet(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QByteArray& bytes = listBytes(rows);
    openDataSet(state, rows, [&](QString* error) {
        return ado::XmlBytesToRecordset(bytes, error); // shared, never copied whole
    });
}

void parseWithPugixml(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString& text = listText(rows);
    for (auto _ : state) {
        QByteArray utf8 = text.toUtf8();
        pugi::xml_document document;
        const pugi::xml_parse_result result =
            document.load_buffer_inplace(utf8.data(), static_cast<size_t>(utf8.size()));
        if (!result) {
            state.SkipWithError(result.description());
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void parseBytesWithPugixml(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QByteArray& bytes = listBytes(rows);
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result =
            document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!result) {
            state.SkipWithError(result.description());
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const std::vector<int> sizes = {10'000, 100'000, 1'000'000};
    qzbench::registerPair("load", sizes, loadIntoDataSet, parseWithPugixml);
    qzbench::registerPair("load_bytes", sizes, loadBytesIntoDataSet, parseBytesWithPugixml);
    using qzbench::Clock;
    return qzbench::runSideBySide(argc, argv,
                                  {{"load", 2.0, 100'000, Clock::Real},
                                   {"load", 2.5, 100'000, Clock::Cpu, true},
                                   {"load_bytes", 2.5, 100'000, Clock::Cpu, true},
                                   {"load_bytes", 2.5, 1'000'000, Clock::Cpu, true}},
                                  {{"load", 1.5}, {"load_bytes", 1.5}});
}
