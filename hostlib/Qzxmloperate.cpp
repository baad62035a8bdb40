/*
 * Parses a small XML text into a pugixml tree, reads and writes attributes by element path, and
 * serialises the tree again. The constructor either keeps a tree with one root or empties it and
 * stores the reason; SetElement and GetElementAttr rely on that, because on an empty tree
 * findElement gives a null node and there is nothing to write or read. Values pass through
 * FormatValue on their way in and come back as text.
 */
#include "Qzxmloperate.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

namespace qz {

struct TXMLOperator::Document {
    pugi::xml_document xml;
    QString error;
};

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A failed parse can leave a partial tree behind; the reset makes sure that a refused document has
// no root to find.
QString refuse(pugi::xml_document& xml, const QString& reason) {
    xml.reset();
    return reason;
}

QString parseInto(pugi::xml_document& xml, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and is tested before parsing; a text of
    // exactly 16777216 bytes still passes.
    if (bytes.size() > TXMLOperator::kMaxDocumentBytes)
        return refuse(xml, QStringLiteral("XML 文档过大（%1 字节）").arg(bytes.size()));
    // parse_default expands only the predefined entities and character references; a DOCTYPE is
    // skipped, so declared entities never reach the tree.
    const pugi::xml_parse_result result =
        xml.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                        pugi::encoding_utf8);
    if (!result)
        return refuse(xml, QStringLiteral("XML 文档格式错误：%1（位置 %2）")
                               .arg(QString::fromUtf8(result.description()))
                               .arg(result.offset));
    int roots = 0;
    for (const pugi::xml_node child : xml.children())
        roots += child.type() == pugi::node_element ? 1 : 0;
    // pugixml accepts several elements side by side at the top level, so such a text parses
    // without error and is caught only by this count.
    if (roots != 1)
        return refuse(xml, QStringLiteral("XML 文档必须恰好有一个根元素"));
    return {};
}

pugi::xml_node findElement(pugi::xml_node root, const QString& path, bool create) {
    pugi::xml_node node = root;
    // Empty parts are skipped, so an empty path stays at the root and "/A//B" is the same as
    // "A/B". Where siblings share a name the first is taken; with create, a missing step is
    // appended as the last child.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!node)
            break;
        const std::string name = utf8(part);
        pugi::xml_node child = node.child(name.c_str());
        node = child || !create ? child : node.append_child(name.c_str());
    }
    return node;
}

QString formatDouble(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    // Fixed notation writes every digit out: 1e21 takes 22 characters, and the smallest doubles
    // need over 300 after the point, hence the large buffer.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

TXMLOperator::TXMLOperator(const QString& text) : m_document(std::make_unique<Document>()) {
    m_document->error = parseInto(m_document->xml, text);
}

// Defaulted here and not in the header, since unique_ptr can delete Document only where the type
// is complete.
TXMLOperator::~TXMLOperator() = default;

bool TXMLOperator::IsValid() const {
    return m_document->error.isEmpty();
}

QString TXMLOperator::ErrorText() const {
    return m_document->error;
}

void TXMLOperator::SetElement(const QString& path, const QStringList& names,
                              const QVariantList& values) {
    pugi::xml_node element = findElement(m_document->xml.document_element(), path, true);
    if (!element)
        return;
    // Surplus entries of the longer list are dropped: three names with two values set two
    // attributes.
    const qsizetype count = std::min(names.size(), values.size());
    for (qsizetype i = 0; i < count; ++i) {
        const std::string name = utf8(names.at(i));
        pugi::xml_attribute attribute = element.attribute(name.c_str());
        if (!attribute)
            attribute = element.append_attribute(name.c_str());
        attribute.set_value(utf8(FormatValue(values.at(i))).c_str());
    }
}

void TXMLOperator::SetElement(const QString& path, const QString& name, const QVariant& value) {
    SetElement(path, QStringList{name}, QVariantList{value});
}

QVariant TXMLOperator::GetElementAttr(const QString& path, const QString& name) const {
    // unique_ptr does not pass const on to the tree, so it is the false here that keeps a read
    // from creating elements.
    const pugi::xml_node element = findElement(m_document->xml.document_element(), path, false);
    const pugi::xml_attribute attribute = element.attribute(utf8(name).c_str());
    if (!attribute)
        return {};
    return QString::fromUtf8(attribute.value());
}

QString TXMLOperator::XML() const {
    if (!IsValid())
        return {};
    std::ostringstream out;
    m_document->xml.save(out, "", pugi::format_raw | pugi::format_no_declaration,
                         pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

QVariant GetVarValue(const QVariantList& values, qsizetype index) {
    return index >= 0 && index < values.size() ? values.at(index) : QVariant();
}

QString FormatValue(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDouble(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        // The time of day is left out, so two moments of the same day give the same text.
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

} // namespace qz
