#pragma once
// IniDocument: the text of a Windows-style ini file, read and changed in memory; TIniFile puts
// it on disk. Kept apart from the file so that the parser can be fed any bytes (tests, fuzzing).
//
// The text is lines: "[Section]" headers, "key=value" lines, and everything else (";" comments,
// blank lines, lines without '='), which is ignored when reading and kept when writing.
// Section and key names compare case-insensitively; a key and its value are trimmed of spaces
// and otherwise taken as written, as the Windows profile functions read them: one pair of
// double or single quotes around the whole value is dropped, and there are no escapes and no
// lists. Keys before the first
// section header and keys with an empty name belong to no section and are never read. A section
// that appears twice is one section; its first occurrence of a key wins.
//
// Changes touch only the lines they concern, so other sections, comments, order and the
// spelling of untouched lines survive a rewrite; the line ending (CRLF or LF) and the UTF-8 byte
// order mark of the original text are kept.

#include <QString>
#include <QStringList>
#include <optional>

namespace vcl {

class IniDocument {
public:
    /// An empty document, as a missing file reads.
    IniDocument() = default;
    /// The document of UTF-8 text with or without a byte order mark. Bytes that are not UTF-8
    /// read as replacement characters, and the document refuses to be written back
    /// (isWritable), so that a rewrite cannot garble a file in another encoding.
    static IniDocument fromBytes(const QByteArray& bytes);
    /// The text in UTF-8; every line read ends as it did (CRLF, LF, or nothing for a last line
    /// without a break), so an unchanged document gives back the bytes it was read from.
    QByteArray toBytes() const;

    /// False when a rewrite would lose data; writableError() says why.
    bool isWritable() const { return m_writableError.isEmpty(); }
    QString writableError() const { return m_writableError; }

    // ---- Reading -------------------------------------------------------------------------------

    /// The value of `key` in `section`; empty when the section or key is absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    /// The keys of `section` in file order, as spelled at their first occurrence.
    QStringList keys(const QString& section) const;
    /// "key=value" for every key of `section`, in file order.
    QStringList keyValues(const QString& section) const;

    // ---- Changing (each answers whether the text changed) --------------------------------------

    /// Sets `key` of `section` to `value`, all three trimmed of spaces as reading would (a value
    /// that begins and ends with the same quote is written in double quotes, which reading
    /// drops, so that it reads back as given): rewrites
    /// the key's line (keeping the key's spelling), or adds the line after the section's last
    /// key, or adds the section at the end. Does nothing and answers false for names or a value
    /// that a line cannot hold (see isStorable).
    bool setValue(const QString& section, const QString& key, const QString& value);
    /// Removes every line of `key` in `section`; the section header stays.
    bool removeKey(const QString& section, const QString& key);
    /// Removes every occurrence of `section`: its header and all lines up to the next header.
    bool removeSection(const QString& section);

    /// Whether setValue can store these so that they read back as given (spaces around them
    /// aside): no line breaks in any; a section name that is not empty and holds no ']'; a key
    /// that is not empty, holds no '=' and does not start with '[' or ';'.
    static bool isStorable(const QString& section, const QString& key, const QString& value);

private:
    /// Inserts `line` before `index` (size() = at the end) with the document's line ending.
    void insertLine(qsizetype index, QString line);

    QStringList m_lines; // split at LF; a line read with CRLF keeps its CR
    bool m_crlf = false; // the ending of the first line, given to added lines
    bool m_lastLineEnded = true;
    bool m_byteOrderMark = false;
    QString m_writableError;
};

/// An ini value as a whole number, as the toolkit's ini class reads one: decimal, or
/// hexadecimal after "$" or "0x" (up to eight digits, taken as the 32 bits of the number, so
/// that "$FFFFFFFF" is -1 and colours such as "$80000005" read back), each with an optional
/// sign, spaces around it ignored; nothing for any other text or a decimal beyond 32 bits.
std::optional<int> iniInteger(QStringView text);

} // namespace vcl
