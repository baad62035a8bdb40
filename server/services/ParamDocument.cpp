/*
 * Reads a request's parameters from an XML document with one root element whose attributes are the
 * values. ParamDocument::parse checks size, raw control characters, XML form, structure and names
 * in that order, expands the references itself and fills a map. The typed readers then fetch a
 * value through text(), which throws when it is absent, and check it when asked; a wrong value
 * therefore shows only when its reader is called. Every refusal is a ServiceError naming the
 * cause.
 */
#include "services/ParamDocument.h"

#include "services/SafeText.h"
#include "services/ServiceError.h"

#include <QByteArray>
#include <QSet>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

namespace qzserver {
namespace {

// Hostile values can be long; the error shows enough of them to recognise.
QString quoted(const QString& value) {
    constexpr qsizetype kShown = 40;
    // Cut before echoed() works on it, so the limit counts characters of the value as sent: 41 of
    // them show as 40 and an ellipsis.
    const QString shown = value.size() > kShown ? echoed(value.left(kShown)) + u'…' : echoed(value);
    return u'“' + shown + u'”';
}

// An empty text is no number here, which lets readInteger refuse "" and a lone "-".
bool isAsciiDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The whole number in `text` (ASCII digits, optional leading "-" when negatives are allowed),
// or nothing. Texts too long for 64 bits are no such number either.
std::optional<qint64> readInteger(QStringView text, bool allowNegative) {
    // When negatives are not allowed the "-" stays in the digits and fails the digit test.
    const bool negative = allowNegative && text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    // Eighteen digits reach at most 999999999999999999, which fits 64 bits with either sign, so
    // the conversion cannot overflow. Leading zeros count towards the eighteen.
    if (!isAsciiDigits(digits) || digits.size() > 18)
        return std::nullopt;
    const qint64 value = digits.toLongLong();
    return negative ? -value : value;
}

// Ignores case, so "Param" and "PARAMS" pass too; the attribute names are compared exactly.
bool isRootName(const char* name) {
    const QByteArray lower = QByteArray(name).toLower();
    return lower == "param" || lower == "params";
}

// References are left in the values as written (no parse_escapes) and expanded by
// attributeValue, which sees every character they stand for.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_escapes) |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi |
                                   pugi::parse_comments;

// Shared by raw characters and references, so both give the same message; `where` is its
// beginning.
[[noreturn]] void refuseControl(const QString& where, char32_t character) {
    throw ServiceError(QStringLiteral("%1含控制字符 %2，不能接受（只允许制表符、换行和回车）")
                           .arg(where, characterName(character)));
}

// A control character written as it is: XML has no place for it anywhere in a document, and a
// NUL would end the text early for the parser.
void refuseRawControls(const QString& text) {
    if (const std::optional<ControlCharacter> found = firstControlCharacter(text))
        refuseControl(QStringLiteral("参数文档第 %1 个字符处").arg(found->position + 1),
                      found->character);
}

// The character a reference "&…;" stands for (`body` is what lies between & and ;), or
// nothing when it is none that XML knows.
std::optional<char32_t> referencedCharacter(std::string_view body) {
    if (body == "lt")
        return U'<';
    if (body == "gt")
        return U'>';
    if (body == "amp")
        return U'&';
    if (body == "apos")
        return U'\'';
    if (body == "quot")
        return U'"';
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    // XML knows only the lower-case x as the hexadecimal mark; "#X41" fails at the X as a decimal
    // digit.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits fit 32 bits in either base (ffffffff at most), so the sum below cannot wrap
    // round. A longer reference is refused even when its extra digits are zeros.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    char32_t value = 0;
    for (const char digit : digits) {
        // Stays -1 for anything that is no digit of the base, such as a letter in a decimal
        // reference. "#x41" gives 4 * 16 + 1 = 65, the letter A.
        int d = -1;
        if (digit >= '0' && digit <= '9')
            d = digit - '0';
        else if (hex && digit >= 'a' && digit <= 'f')
            d = digit - 'a' + 10;
        else if (hex && digit >= 'A' && digit <= 'F')
            d = digit - 'A' + 10;
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + char32_t(d);
    }
    // May still be no valid character; attributeValue checks the range.
    return value;
}

// The value of an attribute as written (`raw`, UTF-8 with its references unexpanded) with
// every reference expanded. Refuses references that name no character, or a control character,
// naming the parameter.
QString attributeValue(const QString& name, const char* raw) {
    const std::string_view text(raw);
    QString value;
    value.reserve(qsizetype(text.size()));
    // Index of the first byte not yet copied. Each round copies the text up to the next "&", then
    // the character of that reference. Expanded text is not scanned again, so "&amp;lt;" gives
    // "&lt;" and not "<".
    size_t done = 0;
    while (done < text.size()) {
        const size_t ampersand = text.find('&', done);
        // The pieces are cut at "&" and ";", which never occur inside a multi-byte UTF-8 sequence,
        // so converting them one by one splits no character.
        value += QString::fromUtf8(
            text.data() + done,
            qsizetype((ampersand == std::string_view::npos ? text.size() : ampersand) - done));
        if (ampersand == std::string_view::npos)
            break;
        const size_t semicolon = text.find(';', ampersand);
        const std::optional<char32_t> character =
            semicolon == std::string_view::npos
                ? std::nullopt
                : referencedCharacter(text.substr(ampersand + 1, semicolon - ampersand - 1));
        // Covers an "&" without ";", an unknown name, numbers beyond Unicode's last code point,
        // and surrogates, which are no characters of their own.
        if (!character || *character > 0x10FFFF || (*character >= 0xD800 && *character <= 0xDFFF))
            throw ServiceError(QStringLiteral("参数 %1 含无效的字符引用").arg(name));
        // refuseRawControls saw only the characters as written; "&#7;" becomes a control character
        // only here.
        if (*character < 0x20 && *character != U'\t' && *character != U'\n' && *character != U'\r')
            refuseControl(QStringLiteral("参数 %1 ").arg(name), *character);
        // Characters above U+FFFF become a surrogate pair, as QString holds UTF-16.
        value += QString::fromUcs4(&*character, 1);
        done = semicolon + 1;
    }
    return value;
}

} // namespace

ParamDocument ParamDocument::parse(const QString& text, const QStringList& names) {
    const QByteArray utf8 = text.toUtf8();
    // Counts UTF-8 bytes, not characters: most Chinese characters take three. Tested before
    // parsing, so an oversized document costs no parser work.
    if (utf8.size() > kMaxBytes)
        throw ServiceError(QStringLiteral("参数文档过大（超过 %1 字节）").arg(kMaxBytes));
    refuseRawControls(text);

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        throw ServiceError(QStringLiteral("参数文档不是合法的 XML：%1（第 %2 字节处）")
                               .arg(QString::fromUtf8(parsed.description()))
                               .arg(parsed.offset + 1));

    pugi::xml_node root;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_declaration || node.type() == pugi::node_comment)
            continue;
        // The parse options keep a DOCTYPE and processing instructions as nodes so that they are
        // refused here and not silently dropped. The second condition refuses another root
        // element.
        if (node.type() != pugi::node_element || root)
            throw ServiceError(QStringLiteral("参数文档只能含一个根元素 param"));
        root = node;
    }
    if (!root || !isRootName(root.name()))
        throw ServiceError(QStringLiteral("参数文档的根元素须为 param"));
    // Comments may stand inside the root; anything else there would otherwise be ignored without
    // the client knowing.
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_comment)
            throw ServiceError(QStringLiteral("参数文档的根元素只能含属性，不能含元素或文字"));
    }

    const QSet<QString> allowed(names.begin(), names.end());
    ParamDocument result;
    for (const pugi::xml_attribute attribute : root.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        // An unknown name is an error, so a misspelt optional parameter is reported and not taken
        // as absent.
        if (!allowed.contains(name))
            throw ServiceError(QStringLiteral("参数文档含未知参数 %1").arg(quoted(name)));
        // pugixml keeps repeated attributes, so the test is needed; without it emplace would keep
        // the first value and drop the other silently.
        if (result.m_attributes.count(name) != 0)
            throw ServiceError(QStringLiteral("参数 %1 重复").arg(name));
        result.m_attributes.emplace(name, attributeValue(name, attribute.value()));
    }
    return result;
}

// For optional parameters: the readers below throw for an absent one, so callers ask this first.
bool ParamDocument::has(const QString& name) const {
    return m_attributes.count(name) != 0;
}

// An attribute with an empty value is present and gives an empty text.
QString ParamDocument::text(const QString& name) const {
    const auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        throw ServiceError(QStringLiteral("缺少参数 %1").arg(name));
    return found->second;
}

// Both bounds are included. Whether a "-" is read at all depends on `minimum`: with a range of 0
// to 10, "-1" is reported as no whole number, not as out of range.
qint64 ParamDocument::integer(const QString& name, qint64 minimum, qint64 maximum) const {
    const QString value = text(name);
    const std::optional<qint64> number = readInteger(value, minimum < 0);
    if (!number)
        throw ServiceError(QStringLiteral("参数 %1 须为整数，收到 %2").arg(name, quoted(value)));
    if (*number < minimum || *number > maximum)
        throw ServiceError(QStringLiteral("参数 %1 超出范围 %2 至 %3，收到 %4")
                               .arg(name)
                               .arg(minimum)
                               .arg(maximum)
                               .arg(quoted(value)));
    return *number;
}

bool ParamDocument::flag(const QString& name) const {
    const QString value = text(name);
    // Compared as text, so "01" and "true" are refused.
    if (value != u"0" && value != u"1")
        throw ServiceError(QStringLiteral("参数 %1 须为 0 或 1，收到 %2").arg(name, quoted(value)));
    return value == u"1";
}

QDate ParamDocument::date(const QString& name) const {
    const QString value = text(name);
    // Exactly four, two and two ASCII digits: QDate alone would also take other digits.
    const bool shaped = value.size() == 10 && value[4] == u'-' && value[7] == u'-' &&
                        isAsciiDigits(QStringView(value).mid(0, 4)) &&
                        isAsciiDigits(QStringView(value).mid(5, 2)) &&
                        isAsciiDigits(QStringView(value).mid(8, 2));
    // The shape alone does not make a date: "2023-02-30" has it, but QDate finds no such day and
    // the result is invalid, like the empty QDate used for a wrong shape.
    const QDate date = shaped ? QDate::fromString(value, Qt::ISODate) : QDate();
    if (!date.isValid())
        throw ServiceError(
            QStringLiteral("参数 %1 须为 yyyy-MM-dd 格式的日期，收到 %2").arg(name, quoted(value)));
    return date;
}

// Surplus decimal places are rounded by Decimal::parse and are no error; only the shape and the
// number of whole digits can lead to a refusal.
Decimal ParamDocument::decimal(const QString& name, Decimal::Format format) const {
    const QString value = text(name);
    Decimal::ParseError error = Decimal::ParseError::NotADecimal;
    const std::optional<Decimal> amount = Decimal::parse(value, format, &error);
    if (amount)
        return *amount;
    if (error == Decimal::ParseError::OutOfRange)
        throw ServiceError(QStringLiteral("参数 %1 超出范围（整数部分至多 %2 位），收到 %3")
                               .arg(name)
                               .arg(format.wholeDigits)
                               .arg(quoted(value)));
    throw ServiceError(QStringLiteral("参数 %1 须为小数，收到 %2").arg(name, quoted(value)));
}

QList<int> ParamDocument::numberList(const QString& name) const {
    const QString value = text(name);
    QList<int> numbers;
    // A blank value is an empty list, whereas an absent parameter has already thrown in text();
    // what an empty list means is up to the caller.
    if (value.trimmed().isEmpty())
        return numbers;
    // Builds the error and leaves the throw to the loop, where the end of the method stays
    // visible.
    const auto refuse = [&] {
        return ServiceError(
            QStringLiteral("参数 %1 须为以逗号分隔的账套号，收到 %2").arg(name, quoted(value)));
    };
    // Empty items are kept, so "1,,2" and "1," are refused below as containing something that is
    // no number.
    const QStringList items = value.split(u',');
    // Counts the items as sent, before repeated ones are dropped.
    if (items.size() > kMaxListItems)
        throw ServiceError(
            QStringLiteral("参数 %1 含账套过多（至多 %2 个）").arg(name).arg(kMaxListItems));
    QSet<int> seen;
    for (const QString& item : items) {
        const QString digits = item.trimmed();
        const std::optional<qint64> number = readInteger(digits, false);
        // The upper bound makes the casts to int below exact; 0 is refused as well.
        if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
            throw refuse();
        // Drops repeats and keeps the order of first appearance: "3, 1,3" gives 3 and 1.
        if (!seen.contains(int(*number))) {
            seen.insert(int(*number));
            numbers.append(int(*number));
        }
    }
    return numbers;
}

} // namespace qzserver
