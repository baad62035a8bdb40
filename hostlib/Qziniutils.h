#pragma once
// Reading single values from ini files, keeping the caller's value when there is nothing to
// read.

#include <QString>

namespace qz {

/// The host's own ini file: its executable's path with the extension ".ini". Settings that the
/// host keeps for every module (remembered filter conditions) live there.
QString IniFilename();

/// Reads `key` of `section` in the ini file `fileName` into `value`. A missing file, section or
/// key, or a text that is not a whole number (as TIniFile::ReadInteger reads one), leaves
/// `value` as it was; answers whether a value was read.
bool ReadIniValue(const QString& fileName, const QString& section, const QString& key, int& value);
/// The text form; a missing file, section or key leaves `value` as it was.
bool ReadIniValue(const QString& fileName, const QString& section, const QString& key,
                  QString& value);

} // namespace qz
