#pragma once
// SafeText: what the server lets into a text and how it shows outside text in its messages.
//
// Texts that come from outside (parameter values, names given to the administration) may hold
// tab, line feed and carriage return but no other C0 control character: a NUL cuts a text short
// in every C interface it reaches, and escape sequences rewrite the terminal that prints them.
// Texts quoted back in an error message have every control character, and the characters that
// change the direction of the text around them (U+202E and its kin), written as \uXXXX, so
// that the message shows what arrived instead of being reshaped by it.

#include <QString>
#include <QStringView>
#include <optional>

namespace qzserver {

/// The first C0 control character other than tab, LF and CR in `text`, with its position
/// (0-based, in UTF-16 units); nothing when there is none.
struct ControlCharacter {
    char16_t character;
    qsizetype position;
};
std::optional<ControlCharacter> firstControlCharacter(QStringView text);

/// "U+0000": how messages name a character.
QString characterName(char32_t character);

/// `text` as an error message quotes it: control characters (C0, DEL, C1), bidirectional
/// controls and the line and paragraph separators as \uXXXX, the rest as it is.
QString echoed(QStringView text);

} // namespace qzserver
