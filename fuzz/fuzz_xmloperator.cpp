// Feeds parameter documents to TXMLOperator.
// Input: "path|name|value" on the first line, the document after it.
//
// Any text must be either refused with a reason (and then stay inert) or read into a document
// whose text reads back to the same text. An attribute set with names XML can hold must read
// back as set, before and after the document goes through its text.

#include "FuzzSupport.h"
#include "Qzxmloperate.h"

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool isNameChar(QChar c) {
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

/// Whether `text` is an XML name; callers of SetElement only ever pass such names.
bool isXmlName(const QString& text) {
    if (text.isEmpty() || !isNameStart(text.front()))
        return false;
    for (const QChar c : text) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

bool isElementPath(const QString& path) {
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!isXmlName(part))
            return false;
    }
    return true;
}

void checkRefused(qz::TXMLOperator& document, const QString& path, const QString& name,
                  const QString& value) {
    qzfuzz::check(!document.ErrorText().isEmpty(), "a refused document says why");
    qzfuzz::check(document.XML().isEmpty(), "a refused document has no text");
    document.SetElement(path, name, value);
    qzfuzz::check(document.XML().isEmpty(), "setting on a refused document does nothing");
    qzfuzz::check(document.GetElementAttr(path, name).isNull(),
                  "a refused document has no attributes");
}

void checkAttribute(const qz::TXMLOperator& document, const QString& path, const QString& name,
                    const QString& value, const char* what) {
    const QVariant read = document.GetElementAttr(path, name);
    qzfuzz::check(!read.isNull() && read.toString() == value, what,
                  qzfuzz::versus(read.toString(), value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 3);
    const QString& path = input.probe.at(0);
    const QString& name = input.probe.at(1);
    const QString& value = input.probe.at(2);

    qz::TXMLOperator document(QString::fromUtf8(input.body));
    if (!document.IsValid()) {
        checkRefused(document, path, name, value);
        return 0;
    }
    qzfuzz::check(document.ErrorText().isEmpty(), "a valid document has no error text");

    const QString text = document.XML();
    const qz::TXMLOperator reread(text);
    qzfuzz::check(reread.IsValid(), "the operator's own text is a valid document",
                  reread.ErrorText() + u' ' + text);
    qzfuzz::check(reread.XML() == text, "the operator's own text reads back unchanged",
                  qzfuzz::versus(reread.XML(), text));

    // Reading never fails, whatever the path and name.
    (void)document.GetElementAttr(path, name);
    if (!isXmlName(name) || !isElementPath(path))
        return 0;

    document.SetElement(path, name, value);
    checkAttribute(document, path, name, value, "a set attribute reads back");
    const qz::TXMLOperator changed(document.XML());
    qzfuzz::check(changed.IsValid(), "a changed document's text is valid", changed.ErrorText());
    checkAttribute(changed, path, name, value, "a set attribute survives the document's text");
    return 0;
}
