#include "ExportFileName.h"

#include <QDir>

namespace qz {

QString SafeFileName(const QString& name, const QString& fallback) {
    QString safe = name;
    for (QChar& c : safe)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    safe = safe.trimmed();
    const bool onlyDots = !safe.isEmpty() && safe.count(u'.') == safe.size();
    return safe.isEmpty() || onlyDots ? fallback : safe;
}

QString ExportFilePath(const QString& folder, const QString& name, const QString& extension) {
    return QDir(folder).filePath(SafeFileName(name, QStringLiteral("export")) + extension);
}

} // namespace qz
