#pragma once
// TXMLOperator: builds and reads the small XML documents that travel to and from business
// methods ("<Params ItemID=\"12\" Verify=\"0\"/>"). Backed by pugixml.
//
// Outside text is parsed, never trusted: a document larger than kMaxDocumentBytes, one that is
// not well-formed, or one without exactly one root element is refused, and entity declarations
// are never expanded. Not well-formed, too: a NUL anywhere in the text, and a character
// reference to NUL, to a surrogate or past U+10FFFF ("&#0;", "&#xD800;", "&#x110000;") in an
// attribute value or element text, which pugixml would decode all the same (a value "1&#0;,8"
// would read as "1"). References to other characters, control characters included ("&#01;" is
// how pugixml writes U+0001), read as they are; in comments and CDATA sections they are text.
// A refused document leaves the operator empty with the reason in ErrorText(); setting
// attributes on it does nothing and its text is empty.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace qz {

class TXMLOperator {
public:
    static constexpr qsizetype kMaxDocumentBytes = 16 * 1024 * 1024;

    /// Parses `text`, such as "<Params/>".
    explicit TXMLOperator(const QString& text);
    ~TXMLOperator();
    TXMLOperator(const TXMLOperator&) = delete;
    TXMLOperator& operator=(const TXMLOperator&) = delete;

    /// True when the text was a document with one root element.
    bool IsValid() const;
    /// Why the text was refused; empty for a valid document.
    QString ErrorText() const;

    /// Sets or overwrites attributes of the element at `path` from parallel lists of names and
    /// values. An empty path is the root element; otherwise the path names child elements from
    /// the root, separated by '/', made when missing. A new attribute goes after the existing
    /// ones; an existing one keeps its place. Values are written as text (FormatValue).
    /// Answers false, setting nothing, on a refused document. A value whose text holds a NUL
    /// refuses the document (emptied, the reason in ErrorText()) and answers false: XML cannot
    /// carry a NUL, and a document sent with the value cut, or without it, would ask for
    /// something else than the caller meant.
    bool SetElement(const QString& path, const QStringList& names, const QVariantList& values);
    /// The one-attribute form.
    bool SetElement(const QString& path, const QString& name, const QVariant& value);

    /// The attribute `name` of the element at `path` (empty = root) as text; a null QVariant
    /// when the element or the attribute is absent.
    QVariant GetElementAttr(const QString& path, const QString& name) const;

    /// The serialised document: no declaration, no indentation. It reads back as the same
    /// document: a CR in element text goes out as "&#13;", and element text of blanks alone is
    /// kept nowhere, not even when read from references ("&#xA;").
    QString XML() const;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};

/// Element `index` of a value list as a variant; null when the index is out of range.
QVariant GetVarValue(const QVariantList& values, qsizetype index);

/// A value as attribute text: integers and decimals as plain decimal text (never an exponent,
/// the shortest text that reads back to the same number), Booleans as "1"/"0", dates as
/// yyyy-MM-dd, null as empty text, anything else as its string form.
QString FormatValue(const QVariant& value);

} // namespace qz
