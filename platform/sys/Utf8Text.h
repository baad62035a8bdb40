#pragma once
// textOfUtf8: the text of UTF-8 bytes with every character kept. QString::fromUtf8 takes a
// U+FEFF at the start for a byte order mark and drops it, so that a value beginning with one (a
// zero-width no-break space) would read back one character short of what was written; here it
// stays. Any other bytes give what QString::fromUtf8 gives.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <string_view>

namespace vcl {

inline QString textOfUtf8(std::string_view bytes) {
    if (!bytes.starts_with("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

} // namespace vcl
