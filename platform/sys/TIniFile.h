#pragma once
// TIniFile: a Windows-style ini file read and written by section and key, as the toolkit's ini
// file class does. The text rules are IniDocument's: "[Section]" and "key=value" lines, names
// case-insensitive, values trimmed, enclosing quotes dropped and otherwise taken as written,
// comments and order kept.
//
// Every call reads the file afresh and every change rewrites it at once, atomically (QSaveFile),
// so that several objects and programs on one file see each other's changes. A missing file
// reads as empty and is created by the first change.
//
// Not QSettings: its ini format splits values at commas into lists, percent-encodes keys and
// treats a section "General" specially, which breaks the files the host writes and reads.
//
// Input is not trusted: a file larger than kMaxFileSize reads as empty, a file that is not UTF-8
// reads with replacement characters; neither is ever rewritten (changes fail, ErrorString says
// why), so nothing in them is lost.

#include "IniDocument.h"

#include <QString>
#include <QStringList>

namespace vcl {

class TIniFile {
public:
    /// Far more than any settings file holds; bounds what a damaged or hostile file can cost.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    explicit TIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    // ---- Reading: a missing or unreadable file, section or key gives the default ----------------

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    /// The value as a whole number, decimal or hexadecimal after "$" or "0x" (iniInteger); a
    /// value that is not one, or lies outside 32 bits, gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    /// A whole number other than 0 is true, 0 is false; anything else gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    /// The keys of `section`, in file order; empty when it is absent.
    QStringList ReadSection(const QString& section) const;
    /// "key=value" for every key of `section`, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // ---- Changing: each answers false, with the reason in ErrorString, when the file was not
    // written; a change that changes nothing leaves the file untouched and answers true ---------

    /// Sets the value; names and value are trimmed of spaces. Fails for text a line cannot hold
    /// (line breaks, a ']' in the section name, a key with '=' or starting with '[' or ';').
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    /// Removes the section with all its lines.
    bool EraseSection(const QString& section);
    /// Removes the key from the section; the section stays, if empty.
    bool DeleteKey(const QString& section, const QString& key);

    /// Why the last call could not read or write the file; empty when it could.
    QString ErrorString() const { return m_error; }

private:
    /// The document in the file; empty, with m_error set, when the file exists but is unusable.
    IniDocument read() const;
    /// Applies `change` to the document and writes the result when it changed anything.
    template <typename Change> bool update(Change change);

    QString m_fileName;
    mutable QString m_error;
};

} // namespace vcl
