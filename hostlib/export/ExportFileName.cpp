#include "ExportFileName.h"

#include <QDir>

namespace qz {

namespace {

// File systems take names of up to 255 bytes; a workbook is first written under its name with
// a temporary suffix of seven characters.
constexpr qsizetype kMaxFileNameBytes = 240;

/// The longest start of `name` whose UTF-8 form fits in `maxBytes`, cut between characters.
QString cutToBytes(const QString& name, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype width = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        const qsizetype characterBytes = name.mid(end, width).toUtf8().size();
        if (bytes + characterBytes > maxBytes)
            break;
        bytes += characterBytes;
        end += width;
    }
    return name.left(end);
}

} // namespace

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
    const QString safe = SafeFileName(name, QStringLiteral("export"));
    return QDir(folder).filePath(cutToBytes(safe, kMaxFileNameBytes - extension.toUtf8().size()) +
                                 extension);
}

} // namespace qz
