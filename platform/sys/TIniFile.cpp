/*
 * Reads and changes an ini file by loading the whole document for each call. The readers take
 * their answer from read() and fall back to a default or an empty list. The changing methods hand
 * a lambda to update(), which reads, applies the lambda, and saves only if it reports a change.
 * Both paths share m_error, which read() resets and update() then tests to tell a failed read from
 * an empty document.
 */
#include "TIniFile.h"

#include <QFile>
#include <QSaveFile>

namespace vcl {

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) {}

IniDocument TIniFile::read() const {
    // Cleared first, so a missing file leaves no error and update() goes on to create it.
    m_error.clear();
    QFile file(m_fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(m_fileName, file.errorString());
        return {};
    }
    // Reading one byte past the bound also catches files whose size the system does not know
    // in advance (devices, pipes).
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("cannot read %1: %2").arg(m_fileName, file.errorString());
        return {};
    }
    // Exactly 1048576 bytes still pass; 1048577, the most the read above can return, are refused.
    if (bytes.size() > kMaxFileSize) {
        m_error = QStringLiteral("%1 is larger than %2 bytes").arg(m_fileName).arg(kMaxFileSize);
        return {};
    }
    return IniDocument::fromBytes(bytes);
}

// The lambda answers whether it altered the document. It runs before update() returns, so the
// callers may capture their arguments by reference.
template <typename Change> bool TIniFile::update(Change change) {
    IniDocument document = read();
    if (!m_error.isEmpty()) {
        m_error += QStringLiteral("; the file is left as it is");
        return false;
    }
    if (!document.isWritable()) {
        m_error = QStringLiteral("%1: %2; the file is left as it is")
                      .arg(m_fileName, document.writableError());
        return false;
    }
    if (!change(document))
        return true;

    const QByteArray bytes = document.toBytes();
    // A larger file would be refused by the next read(), so the size is checked before anything is
    // written.
    if (bytes.size() > kMaxFileSize) {
        m_error = QStringLiteral("%1 would grow beyond %2 bytes").arg(m_fileName).arg(kMaxFileSize);
        return false;
    }
    QSaveFile file(m_fileName);
    // QSaveFile replaces the target only in commit(); a failed open, short write or failed commit
    // leaves the old contents in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_fileName, file.errorString());
        return false;
    }
    return true;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    return read().value(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const auto text = read().value(section, key);
    // Two fallbacks: an absent key skips the parsing, and text that iniInteger rejects gives the
    // default as well.
    return text ? iniInteger(*text).value_or(defaultValue) : defaultValue;
}

// The default travels through ReadInteger as 1 or 0, so "2" reads as true while "yes" gives the
// default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    return read().keys(section);
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
    return read().keyValues(section);
}

bool TIniFile::SectionExists(const QString& section) const {
    return read().hasSection(section);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return read().value(section, key).has_value();
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Tested before update(), so text that cannot be stored fails without the file being read.
    if (!IniDocument::isStorable(section, key, value)) {
        m_error = QStringLiteral("[%1] %2 cannot be stored in an ini file").arg(section, key);
        return false;
    }
    return update([&](IniDocument& document) { return document.setValue(section, key, value); });
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::EraseSection(const QString& section) {
    return update([&](IniDocument& document) { return document.removeSection(section); });
}

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
    return update([&](IniDocument& document) { return document.removeKey(section, key); });
}

} // namespace vcl
