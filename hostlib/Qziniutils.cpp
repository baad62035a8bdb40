#include "Qziniutils.h"

#include "sys/TIniFile.h"

namespace qz {

bool ReadIniValue(const QString& fileName, const QString& section, const QString& key, int& value) {
    QString text;
    if (!ReadIniValue(fileName, section, key, text))
        return false;
    const std::optional<int> number = vcl::iniInteger(text);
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
