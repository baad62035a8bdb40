// Feeds parameter documents to TXMLOperator.
// Input: "path|name|value" on the first line, the document after it.
//
// Any text must be either refused with a reason (and then stay inert) or read into a document
// whose text reads back to the same text. An attribute set with names XML can hold must read
// back as set, before and after the document goes through its text.
//
// Beside the operator, the text is parsed once more without decoding anything, and each
// attribute value and element text decoded here on its own: a document the operator takes must
// decode to exactly that (no value cut at a NUL, no surrogate or wrapped number turned into
// other bytes), and a document it refuses for a character reference must hold one that names
// NUL, a surrogate or a number past U+10FFFF.

#include "FuzzSupport.h"
#include "Qzxmloperate.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>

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

constexpr unsigned kParseOptions = pugi::parse_default;
constexpr unsigned kUndecodedOptions = pugi::parse_default & ~pugi::parse_escapes;

/// A text with its references decoded, and whether one of them named NUL, a surrogate or a
/// number past U+10FFFF (then left out of the text).
struct Decoded {
    std::string text;
    bool badReference = false;
};

/// The number that "&#" `digits` ";" names (hex after an 'x'), held at 2^32 past that; none when
/// it is no such reference and stays text.
std::optional<std::uint64_t> referencedNumber(std::string_view digits) {
    const bool hex = !digits.empty() && digits.front() == 'x';
    if (hex)
        digits.remove_prefix(1);
    std::uint64_t number = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, hex ? 16 : 10);
    if (digits.empty() || end != digits.data() + digits.size())
        return std::nullopt;
    return error == std::errc::result_out_of_range ? std::uint64_t(1) << 32
                                                   : std::min(number, std::uint64_t(1) << 32);
}

Decoded decode(std::string_view raw) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    Decoded decoded;
    for (size_t at = 0; at < raw.size(); ++at) {
        const std::string_view rest = raw.substr(at);
        const auto entity = std::find_if(std::begin(entities), std::end(entities),
                                         [&](const auto& e) { return rest.starts_with(e.first); });
        if (entity != std::end(entities)) {
            decoded.text += entity->second;
            at += entity->first.size() - 1;
            continue;
        }
        const size_t semicolon = rest.find(';');
        const std::optional<std::uint64_t> number =
            rest.starts_with("&#") && semicolon != rest.npos
                ? referencedNumber(rest.substr(2, semicolon - 2))
                : std::nullopt;
        if (!number) {
            decoded.text += raw[at];
            continue;
        }
        at += semicolon;
        if (*number == 0 || (*number >= 0xD800 && *number <= 0xDFFF) || *number > 0x10FFFF) {
            decoded.badReference = true;
            continue;
        }
        const char32_t character = char32_t(*number);
        decoded.text += QString::fromUcs4(&character, 1).toStdString();
    }
    return decoded;
}

/// Walks a decoded parse and an undecoded parse of the same text side by side (one tree shape),
/// checking each value against its own decoding when `accepted`; answers whether any value holds
/// a reference the operator must refuse.
bool walkValues(pugi::xml_node parsed, pugi::xml_node undecoded, bool accepted) {
    bool bad = false;
    const auto compare = [&](const char* value, const char* raw) {
        const Decoded decoded = decode(raw);
        bad = bad || decoded.badReference;
        qzfuzz::check(
            !accepted || decoded.badReference || decoded.text == value,
            "an accepted value reads as its references name",
            qzfuzz::versus(QString::fromStdString(value), QString::fromStdString(decoded.text)));
    };
    if (parsed.type() == pugi::node_pcdata)
        compare(parsed.value(), undecoded.value());
    for (auto a = parsed.first_attribute(), r = undecoded.first_attribute(); a && r;
         a = a.next_attribute(), r = r.next_attribute())
        compare(a.value(), r.value());
    for (auto a = parsed.first_child(), r = undecoded.first_child(); a && r;
         a = a.next_sibling(), r = r.next_sibling()) {
        qzfuzz::check(a.type() == r.type(), "both parses have one shape");
        bad = walkValues(a, r, accepted) || bad;
    }
    return bad;
}

/// Checks the operator's answer on `utf8` against the text's own decoding.
void checkReferences(const qz::TXMLOperator& document, const QByteArray& utf8) {
    if (utf8.contains('\0'))
        return;
    pugi::xml_document parsed, undecoded;
    const size_t size = size_t(utf8.size());
    if (!parsed.load_buffer(utf8.constData(), size, kParseOptions, pugi::encoding_utf8) ||
        !undecoded.load_buffer(utf8.constData(), size, kUndecodedOptions, pugi::encoding_utf8))
        return;
    const bool bad = walkValues(parsed, undecoded, document.IsValid());
    qzfuzz::check(!document.IsValid() || !bad, "a document holding a wrong reference is refused");
    if (!document.IsValid() && document.ErrorText().contains(QStringLiteral("字符引用")))
        qzfuzz::check(bad, "a document refused for a reference holds a wrong one",
                      document.ErrorText());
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

    const QString body = QString::fromUtf8(input.body);
    qz::TXMLOperator document(body);
    checkReferences(document, body.toUtf8());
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
