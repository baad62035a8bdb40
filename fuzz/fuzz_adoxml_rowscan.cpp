// Feeds record sets in the ADO XML persistence format to the reader cut into small pieces, with
// the scan of plain rows on and off. Input: a probe line with the size of the pieces in bytes
// (16 to 4096; 64 when it is no number), then the document's bytes.
//
// A long list's chunks that hold plain rows alone are scanned straight from their bytes, all
// others parsed by pugixml: the scan must never change an answer. With the scan and without it
// the document must be read into the same record set, or refused for the same reason, and that
// answer must be the one the whole document gets when it is read in one piece, with the quick
// check of its bytes and without it.

#include "FuzzSupport.h"
#include "data/AdoXml.h"
#include "data/AdoXmlPieces.h"

#include <algorithm>
#include <exception>

namespace {

struct Answer {
    bool read = false;
    QString content; // the record set written again, or the refusal
};

Answer answerOf(const ado::RecordsetPtr& records, const QString& error) {
    qzfuzz::check(records || !error.isEmpty(), "a refused record set says why");
    return records ? Answer{true, ado::RecordsetToXml(*records)} : Answer{false, error};
}

Answer inPieces(const QByteArray& bytes, size_t pieceBytes, bool scanRows) {
    if (scanRows)
        qunsetenv("QZ_XML_ROW_SCAN");
    else
        qputenv("QZ_XML_ROW_SCAN", "0");
    QString error;
    const ado::RecordsetPtr records =
        ado::detail::xmlBytesToRecordsetInPieces(bytes, pieceBytes, &error);
    qunsetenv("QZ_XML_ROW_SCAN");
    return answerOf(records, error);
}

void checkSame(const Answer& answer, const Answer& expected, const char* what) {
    qzfuzz::check(answer.read == expected.read && answer.content == expected.content, what,
                  qzfuzz::versus(answer.content.left(2000), expected.content.left(2000)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 1);
    bool isNumber = false;
    const int asked = input.probe[0].trimmed().toInt(&isNumber);
    const size_t pieceBytes = isNumber ? size_t(std::clamp(asked, 16, 4096)) : 64;
    try {
        const Answer scanned = inPieces(input.body, pieceBytes, true);
        const Answer parsed = inPieces(input.body, pieceBytes, false);
        checkSame(scanned, parsed, "the scan of plain rows gives the answer of their parse");
        QString error;
        const ado::RecordsetPtr whole = ado::XmlBytesToRecordset(input.body, &error);
        const Answer wholeAnswer = answerOf(whole, error);
        checkSame(scanned, wholeAnswer, "the pieces give the whole text's answer");
        qputenv("QZ_XML_QUICK_CHECK", "0");
        const ado::RecordsetPtr closer = ado::XmlBytesToRecordset(input.body, &error);
        qunsetenv("QZ_XML_QUICK_CHECK");
        checkSame(answerOf(closer, error), wholeAnswer, "the quick check changes no answer");
    } catch (const std::exception& error) {
        qzfuzz::fail("reading or writing a record set throws", QString::fromUtf8(error.what()));
    }
    return 0;
}
