#include "Qzxmloperate.h"

#include "sys/Utf8Text.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <vector>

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

QString notWellFormed(const QString& fault, qsizetype offset) {
    return QStringLiteral("XML 文档格式错误：%1（位置 %2）").arg(fault).arg(offset);
}

constexpr char32_t kPastUnicode = 0x110000;

// The value of `c` as a digit of `base` (10 or 16); -1 when it is none.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A character reference as pugixml decodes one: "&#" and decimal digits, or "&#x" and hex
// digits, closed by ';' ("&#X41;", "&#;" and "&#65" stay text as written). The number is held
// at kPastUnicode once past U+10FFFF, where pugixml's own count wraps at 32 bits
// ("&#x100000041;" would read as "A").
struct CharacterReference {
    std::string_view written; ///< empty when none begins here
    char32_t value = 0;
};

CharacterReference referenceAt(std::string_view text, size_t at) {
    if (text.substr(at, 2) != "&#")
        return {};
    const int base = text.substr(at + 2, 1) == "x" ? 16 : 10;
    const size_t digits = at + (base == 16 ? 3 : 2);
    size_t end = digits;
    char32_t value = 0;
    for (; end < text.size(); ++end) {
        const int digit = digitValue(text[end], base);
        if (digit < 0)
            break;
        value = std::min<char32_t>(value * char32_t(base) + char32_t(digit), kPastUnicode);
    }
    if (end == digits || end == text.size() || text[end] != ';')
        return {};
    return {text.substr(at, end + 1 - at), value};
}

// What is wrong with a decoded reference to `value`: pugixml cuts the text at a NUL and writes
// a surrogate or a number past U+10FFFF as bytes that are no UTF-8. Empty for any other
// character, which reads back as it was meant.
QString referenceFault(std::string_view written, char32_t value) {
    QString shown = QString::fromLatin1(written.data(), qsizetype(written.size()));
    if (shown.size() > 24)
        shown = shown.left(20) + QStringLiteral("…;");
    if (value == 0)
        return QStringLiteral("字符引用 %1 指向 NUL 字符，XML 不允许").arg(shown);
    if (value >= 0xD800 && value <= 0xDFFF)
        return QStringLiteral("字符引用 %1 指向代理码位 U+%2，XML 不允许")
            .arg(shown, QString::number(uint(value), 16).toUpper());
    if (value > 0x10FFFF)
        return QStringLiteral("字符引用 %1 超出 Unicode 的范围（最大 U+10FFFF）").arg(shown);
    return {};
}

// Finds the first wrongly decoded reference in the attribute values and element text of a
// document parsed in place without decoding (parse_minimal: no references, no line-end or
// blank conversion), so that each value stands in the buffer as written and its place in the
// buffer is its place in the text. Comments, CDATA sections, processing instructions and the
// DOCTYPE are no values there, as they are none in the document pugixml decodes.
class ReferenceCheck : public pugi::xml_tree_walker {
public:
    explicit ReferenceCheck(const char* buffer) : m_buffer(buffer) {}

    /// The refusal of the first such reference; empty when there is none.
    const QString& fault() const { return m_fault; }

    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_pcdata)
            return check(node.value());
        for (const pugi::xml_attribute attribute : node.attributes()) {
            if (!check(attribute.value()))
                return false;
        }
        return true;
    }

private:
    bool check(const char* value) {
        const std::string_view text(value);
        for (size_t at = text.find('&'); at != std::string_view::npos;
             at = text.find('&', at + 1)) {
            const CharacterReference reference = referenceAt(text, at);
            if (reference.written.empty())
                continue;
            if (const QString fault = referenceFault(reference.written, reference.value);
                !fault.isEmpty()) {
                m_fault = notWellFormed(fault, value + at - m_buffer);
                return false;
            }
        }
        return true;
    }

    const char* m_buffer;
    QString m_fault;
};

QString parseFault(const pugi::xml_parse_result& result) {
    return notWellFormed(QString::fromUtf8(result.description()), qsizetype(result.offset));
}

// The refusal of the first character reference in `bytes` that pugixml would decode wrongly;
// empty when there is none.
QString referenceRefusal(const QByteArray& bytes) {
    if (!bytes.contains("&#"))
        return {};
    QByteArray buffer(bytes.constData(), bytes.size());
    pugi::xml_document raw;
    const pugi::xml_parse_result result = raw.load_buffer_inplace(
        buffer.data(), size_t(buffer.size()), pugi::parse_minimal, pugi::encoding_utf8);
    if (!result)
        return parseFault(result);
    ReferenceCheck check(buffer.constData());
    raw.traverse(check);
    return check.fault();
}

// Element text made of blanks only is left out of the tree, as pugixml leaves it out where it
// stands as written. Written from references ("&#xA;"), it would otherwise go out as the blanks
// themselves, and the document's own text would read back without it.
class BlankText : public pugi::xml_tree_walker {
public:
    std::vector<pugi::xml_node> nodes;

    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_pcdata &&
            std::string_view(node.value()).find_first_not_of(" \t\n\r") == std::string_view::npos)
            nodes.push_back(node);
        return true;
    }
};

void dropBlankText(pugi::xml_document& xml) {
    BlankText blank;
    xml.traverse(blank);
    for (pugi::xml_node node : blank.nodes)
        node.parent().remove_child(node);
}

QString parseInto(pugi::xml_document& xml, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > TXMLOperator::kMaxDocumentBytes)
        return refuse(xml, QStringLiteral("XML 文档过大（%1 字节）").arg(bytes.size()));
    // pugixml ends its reading at a NUL and takes what came before for the whole document.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return refuse(xml, notWellFormed(QStringLiteral("文档含 NUL 字符"), nul));
    // parse_default expands only the predefined entities and character references; a DOCTYPE is
    // skipped, so declared entities never reach the tree.
    const pugi::xml_parse_result result =
        xml.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                        pugi::encoding_utf8);
    if (!result)
        return refuse(xml, parseFault(result));
    if (const QString refusal = referenceRefusal(bytes); !refusal.isEmpty())
        return refuse(xml, refusal);
    int roots = 0;
    for (const pugi::xml_node child : xml.children())
        roots += child.type() == pugi::node_element ? 1 : 0;
    if (roots != 1)
        return refuse(xml, QStringLiteral("XML 文档必须恰好有一个根元素"));
    dropBlankText(xml);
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

bool TXMLOperator::SetElement(const QString& path, const QStringList& names,
                              const QVariantList& values) {
    if (!IsValid())
        return false;
    const qsizetype count = std::min(names.size(), values.size());
    QStringList texts;
    for (qsizetype i = 0; i < count; ++i) {
        texts.append(FormatValue(values.at(i)));
        if (texts.last().contains(QChar(u'\0'))) {
            m_document->error = refuse(
                m_document->xml,
                QStringLiteral("属性 %1 的值含 NUL 字符，XML 文档不能携带").arg(names.at(i)));
            return false;
        }
    }
    pugi::xml_node element = findElement(m_document->xml.document_element(), path, true);
    for (qsizetype i = 0; i < count; ++i) {
        const std::string name = utf8(names.at(i));
        pugi::xml_attribute attribute = element.attribute(name.c_str());
        if (!attribute)
            attribute = element.append_attribute(name.c_str());
        attribute.set_value(utf8(texts.at(i)).c_str());
    }
    return true;
}

bool TXMLOperator::SetElement(const QString& path, const QString& name, const QVariant& value) {
    return SetElement(path, QStringList{name}, QVariantList{value});
}

QVariant TXMLOperator::GetElementAttr(const QString& path, const QString& name) const {
    const pugi::xml_node element = findElement(m_document->xml.document_element(), path, false);
    const pugi::xml_attribute attribute = element.attribute(utf8(name).c_str());
    if (!attribute)
        return {};
    return vcl::textOfUtf8(attribute.value());
}

QString TXMLOperator::XML() const {
    if (!IsValid())
        return {};
    std::ostringstream out;
    m_document->xml.save(out, "", pugi::format_raw | pugi::format_no_declaration,
                         pugi::encoding_utf8);
    // pugixml writes a CR in element text as it stands, and a reader takes it for a line end
    // (LF): "&#13;" in text would read back changed. Element text is the only place its output
    // holds a raw CR: attribute values carry it as a reference, and the parse has already turned
    // every line end in CDATA sections into LF.
    return QString::fromStdString(out.str()).replace(u'\r', QStringLiteral("&#13;"));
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
