// Feeds record sets in the ADO XML persistence format to ado::XmlToRecordset, and the same
// bytes as they are to ado::XmlBytesToRecordset. Input: the XML document's bytes.
//
// Any text must be either refused with a reason or read into a record set whose rows can be
// walked. What the writer makes of a record set read that way must read back to the same
// fields and values, and write again to the same text. The bytes must get the text's answer:
// refused when it is, read into the same record set when it is not (bytes that are not UTF-8
// become U+FFFD in the text, which is refused as well).

#include "FuzzSupport.h"
#include "data/AdoXml.h"

#include <exception>

namespace {

QString describe(const QVariant& value) {
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), value.toString());
}

/// Walks every row, reading every field, and answers the rows seen.
int walkRows(ado::Recordset& recordset) {
    int rows = 0;
    for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext()) {
        for (int field = 0; field < recordset.FieldCount(); ++field)
            (void)recordset.Value(field);
        ++rows;
    }
    return rows;
}

void checkSameFields(const ado::Recordset& read, const ado::Recordset& reread) {
    qzfuzz::check(read.FieldCount() == reread.FieldCount(), "the written text keeps the fields");
    for (int field = 0; field < read.FieldCount(); ++field) {
        qzfuzz::check(read.Field(field) == reread.Field(field),
                      "the written text keeps each field's name, type, size and attributes",
                      read.Field(field).name + u'/' + reread.Field(field).name);
    }
}

void checkSameValues(ado::Recordset& read, ado::Recordset& reread) {
    qzfuzz::check(read.RecordCount() == reread.RecordCount(), "the written text keeps the rows");
    read.MoveFirst();
    reread.MoveFirst();
    for (; !read.Eof() && !reread.Eof(); read.MoveNext(), reread.MoveNext()) {
        for (int field = 0; field < read.FieldCount(); ++field) {
            const QVariant before = read.Value(field);
            const QVariant after = reread.Value(field);
            qzfuzz::check(before.metaType() == after.metaType() && before == after,
                          "the written text keeps every value",
                          read.Field(field).name + u' ' +
                              qzfuzz::versus(describe(after), describe(before)));
        }
    }
}

void checkRecordset(ado::Recordset& read) {
    const int rows = walkRows(read);
    qzfuzz::check(rows == read.RecordCount(), "RecordCount counts the rows a walk sees");

    const QString text = ado::RecordsetToXml(read);
    QString error;
    const ado::RecordsetPtr reread = ado::XmlToRecordset(text, &error);
    qzfuzz::check(reread != nullptr, "the writer's text reads back", error + u'\n' + text);
    checkSameFields(read, *reread);
    checkSameValues(read, *reread);
    qzfuzz::check(ado::RecordsetToXml(*reread) == text,
                  "the writer's text is written again as it is");
}

void checkBytesAnswerAsText(const QByteArray& bytes, const ado::RecordsetPtr& fromText) {
    QString error;
    const ado::RecordsetPtr fromBytes = ado::XmlBytesToRecordset(bytes, &error);
    qzfuzz::check((fromBytes != nullptr) == (fromText != nullptr),
                  "the bytes are read when the text is, and refused when it is", error);
    if (!fromBytes) {
        qzfuzz::check(!error.isEmpty(), "refused bytes say why");
        return;
    }
    qzfuzz::check(ado::RecordsetToXml(*fromBytes) == ado::RecordsetToXml(*fromText),
                  "the bytes read into the text's record set");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString xml = QString::fromUtf8(bytes);
    try {
        QString error;
        const ado::RecordsetPtr recordset = ado::XmlToRecordset(xml, &error);
        checkBytesAnswerAsText(bytes, recordset);
        if (!recordset) {
            qzfuzz::check(!error.isEmpty(), "a refused record set says why");
            return 0;
        }
        checkRecordset(*recordset);
    } catch (const std::exception& error) {
        // The reader answers null for bad text; reading and writing what it accepted must not
        // throw at all.
        qzfuzz::fail("reading or writing a record set throws", QString::fromUtf8(error.what()));
    }
    return 0;
}
