/*
 * Locates the host's ini file and reads single values from it or another, the integer reading
 * going through the text one.
 */
#include "Qziniutils.h"

#include "sys/TIniFile.h"
#include "ui/TApplication.h"

#include <QFileInfo>

namespace qz {

QString IniFilename() {
    const QFileInfo exe(vcl::Application()->ExeName());
    // Only the last suffix is replaced: "host.v2.exe" gives "host.v2.ini".
    return exe.path() + u'/' + exe.completeBaseName() + QStringLiteral(".ini");
}

bool ReadIniValue(const QString& fileName, const QString& section, const QString& key, int& value) {
    QString text;
    if (!ReadIniValue(fileName, section, key, text))
        return false;
    const std::optional<int> number = vcl::iniInteger(text);
    // Assigned only after a successful parse, so a text such as "abc" keeps the caller's value.
    if (number)
        value = *number;
    return number.has_value();
}

bool ReadIniValue(const QString& fileName, const QString& section, const QString& key,
                  QString& value) {
    const vcl::TIniFile ini(fileName);
    if (!ini.ValueExists(section, key))
        return false;
    value = ini.ReadString(section, key, value);
    return true;
}

} // namespace qz
