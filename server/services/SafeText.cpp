/*
 * Finds control characters a text may not hold and rewrites those a message must not print raw.
 * The two tests differ: tab, line feed and carriage return pass firstControlCharacter, yet echoed
 * still escapes them, which keeps a quoted text on one line.
 */
#include "services/SafeText.h"

namespace qzserver {
namespace {

bool isAllowedControl(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

bool needsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) // C0, DEL, C1
           || c == 0x061c                       // Arabic letter mark
           || c == 0x200e || c == 0x200f        // left-to-right and right-to-left marks
           || (c >= 0x2028 && c <= 0x202e)      // separators, embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069);     // isolates
}

QString hexDigits(char32_t character) {
    // Pads to at least four digits, so 0x1b becomes "001B", while a character above U+FFFF keeps
    // its five or six digits.
    return QString::number(uint(character), 16).rightJustified(4, u'0').toUpper();
}

} // namespace

std::optional<ControlCharacter> firstControlCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && !isAllowedControl(c))
            return ControlCharacter{c, i};
    }
    return std::nullopt;
}

QString characterName(char32_t character) {
    return QStringLiteral("U+") + hexDigits(character);
}

QString echoed(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (needsEscape(c.unicode()))
            out += QStringLiteral("\\u") + hexDigits(c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace qzserver
