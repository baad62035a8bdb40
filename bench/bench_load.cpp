// Loading the record list: the list service's ADO XML text into an open data set, against
// pugixml's own parse of the same text into its DOM. Both sides start from the QString the text
// arrives in, so both pay its conversion to UTF-8.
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

namespace {

const QString& listText(int rows) {
    static std::map<int, QString> texts;
    auto found = texts.find(rows);
    if (found == texts.end())
        found = texts.emplace(rows, qzbench::listXml(rows)).first;
    return found->second;
}

void loadIntoDataSet(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString& text = listText(rows);
    for (auto _ : state) {
        QString error;
        ado::RecordsetPtr recordset = ado::XmlToRecordset(text, &error);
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

} // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // 10^6 rows are some 300 MB of UTF-8, past what the reader accepts from outside (256 MiB).
    qzbench::registerPair("load", {10'000, 100'000}, loadIntoDataSet, parseWithPugixml);
    return qzbench::runSideBySide(argc, argv, {{"load", 2.0, 100'000}});
}
