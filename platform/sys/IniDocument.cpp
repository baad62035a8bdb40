#include "IniDocument.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace vcl {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

enum class LineKind { Other, Section, Key };

/// What one line is; `name` and `value` point into the line.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;
    QStringView value;
};

ParsedLine parseLine(QStringView line) {
    const QStringView text = line.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return {};
        return {LineKind::Section, text.sliced(1, close - 1).trimmed(), {}};
    }
    if (text.startsWith(u';'))
        return {};
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return {};
    const QStringView key = text.first(equals).trimmed();
    if (key.isEmpty())
        return {};
    return {LineKind::Key, key, text.sliced(equals + 1).trimmed()};
}

bool isEnclosedInQuotes(QStringView value) {
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
           value.back() == value.front();
}

/// A value as read: the text of the line with one pair of enclosing quotes dropped.
QString valueAsRead(QStringView written) {
    return (isEnclosedInQuotes(written) ? written.sliced(1, written.size() - 2) : written)
        .toString();
}

/// The text that reads back as `value` (trimmed): quoted once more when reading would drop
/// its own enclosing quotes.
QString valueAsWritten(const QString& value) {
    return isEnclosedInQuotes(value) ? u'"' + value + u'"' : value;
}

bool isDecimalDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Calls `visit(index, parsed)` for each key line inside `section`, in file order, until it
/// answers false.
template <typename Visit>
void forEachKey(const QStringList& lines, const QString& section, Visit visit) {
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(lines.at(i));
        if (parsed.kind == LineKind::Section)
            inSection = sameName(parsed.name, section);
        else if (inSection && parsed.kind == LineKind::Key && !visit(i, parsed))
            return;
    }
}

qsizetype findKey(const QStringList& lines, const QString& section, const QString& key) {
    qsizetype found = -1;
    forEachKey(lines, section, [&](qsizetype index, const ParsedLine& parsed) {
        if (!sameName(parsed.name, key))
            return true;
        found = index;
        return false;
    });
    return found;
}

qsizetype findSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(lines.at(i));
        if (parsed.kind == LineKind::Section && sameName(parsed.name, section))
            return i;
    }
    return -1;
}

/// Where a new key of the section whose header is at `header` goes: after its last key, so
/// that comments and blank lines leading into the next section stay in front of it.
qsizetype insertionPoint(const QStringList& lines, qsizetype header) {
    qsizetype point = header + 1;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const LineKind kind = parseLine(lines.at(i)).kind;
        if (kind == LineKind::Section)
            break;
        if (kind == LineKind::Key)
            point = i + 1;
    }
    return point;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& bytes) {
    IniDocument document;
    QByteArrayView data(bytes);
    if (data.startsWith(kByteOrderMark)) {
        document.m_byteOrderMark = true;
        data = data.sliced(3);
    }
    // Stateless: a sequence cut off at the end is an error, not bytes kept for more input.
    // A second byte order mark is text (the decoder would drop it, and it would not be
    // written back).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(data);
    if (decoder.hasError())
        document.m_writableError = QStringLiteral("the text is not UTF-8");

    const qsizetype firstBreak = text.indexOf(u'\n');
    document.m_crlf = firstBreak > 0 && text.at(firstBreak - 1) == u'\r';
    if (text.isEmpty())
        return document;
    // Lines are split at LF only and keep any carriage return they end in, so that a file
    // with mixed endings or stray carriage returns writes back as it was read.
    document.m_lines = text.split(u'\n');
    document.m_lastLineEnded = text.endsWith(u'\n');
    if (document.m_lastLineEnded)
        document.m_lines.removeLast();
    return document;
}

QByteArray IniDocument::toBytes() const {
    QString text = m_lines.join(u'\n');
    if (!m_lines.isEmpty() && m_lastLineEnded)
        text += u'\n';
    QByteArray bytes = m_byteOrderMark ? QByteArray(kByteOrderMark) : QByteArray();
    return bytes + text.toUtf8();
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const qsizetype index = findKey(m_lines, section, key);
    if (index < 0)
        return std::nullopt;
    return valueAsRead(parseLine(m_lines.at(index)).value);
}

bool IniDocument::hasSection(const QString& section) const {
    return findSection(m_lines, section) >= 0;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList result;
    forEachKey(m_lines, section, [&](qsizetype, const ParsedLine& parsed) {
        const QString key = parsed.name.toString();
        if (!result.contains(key, Qt::CaseInsensitive))
            result.append(key);
        return true;
    });
    return result;
}

QStringList IniDocument::keyValues(const QString& section) const {
    QStringList result;
    for (const QString& key : keys(section))
        result.append(key + u'=' + value(section, key).value_or(QString()));
    return result;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (!isStorable(section, key, value))
        return false;
    const QString name = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = valueAsWritten(value.trimmed());

    if (const qsizetype index = findKey(m_lines, name, keyName); index >= 0) {
        const ParsedLine parsed = parseLine(m_lines.at(index));
        if (valueAsRead(parsed.value) == value.trimmed())
            return false;
        QString& line = m_lines[index];
        const bool endsInCarriageReturn = line.endsWith(u'\r');
        line = parsed.name.toString() + u'=' + text;
        if (endsInCarriageReturn)
            line += u'\r';
        return true;
    }
    if (const qsizetype header = findSection(m_lines, name); header >= 0) {
        insertLine(insertionPoint(m_lines, header), keyName + u'=' + text);
        return true;
    }
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        insertLine(m_lines.size(), QString());
    insertLine(m_lines.size(), u'[' + name + u']');
    insertLine(m_lines.size(), keyName + u'=' + text);
    return true;
}

void IniDocument::insertLine(qsizetype index, QString line) {
    if (m_crlf)
        line += u'\r';
    if (index == m_lines.size()) {
        // The old last line gets an ending now that a line follows it.
        if (!m_lastLineEnded && m_crlf && !m_lines.isEmpty() && !m_lines.last().endsWith(u'\r'))
            m_lines.last() += u'\r';
        m_lastLineEnded = true;
    }
    m_lines.insert(index, line);
}

bool IniDocument::removeKey(const QString& section, const QString& key) {
    QList<qsizetype> doomed;
    forEachKey(m_lines, section, [&](qsizetype index, const ParsedLine& parsed) {
        if (sameName(parsed.name, key))
            doomed.append(index);
        return true;
    });
    if (!doomed.isEmpty() && doomed.last() == m_lines.size() - 1)
        m_lastLineEnded = true; // the line before the removed last one keeps its ending
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it)
        m_lines.removeAt(*it);
    return !doomed.isEmpty();
}

bool IniDocument::removeSection(const QString& section) {
    const qsizetype before = m_lines.size();
    QStringList kept;
    bool inSection = false;
    for (const QString& line : std::as_const(m_lines)) {
        const ParsedLine parsed = parseLine(line);
        if (parsed.kind == LineKind::Section)
            inSection = sameName(parsed.name, section);
        if (!inSection)
            kept.append(line);
    }
    if (inSection)
        m_lastLineEnded = true; // the line before the removed last one keeps its ending
    m_lines = kept;
    return m_lines.size() != before;
}

bool IniDocument::isStorable(const QString& section, const QString& key, const QString& value) {
    const QString name = section.trimmed();
    const QString keyName = key.trimmed();
    return !name.isEmpty() && !name.contains(u']') && !hasLineBreak(name) && !keyName.isEmpty() &&
           !keyName.contains(u'=') && !keyName.startsWith(u'[') && !keyName.startsWith(u';') &&
           !hasLineBreak(keyName) && !hasLineBreak(value);
}

std::optional<int> iniInteger(QStringView text) {
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    QStringView hexDigits;
    if (text.startsWith(u'$'))
        hexDigits = text.sliced(1);
    else if (text.startsWith(u"0x", Qt::CaseInsensitive))
        hexDigits = text.sliced(2);
    bool ok = false;
    if (!hexDigits.isNull()) {
        // Digits only: QStringView::toUInt would take another sign or blanks after the prefix.
        if (hexDigits.isEmpty() || hexDigits.size() > 8 ||
            !std::all_of(hexDigits.begin(), hexDigits.end(), isHexDigit))
            return std::nullopt;
        const quint32 bits = hexDigits.toUInt(&ok, 16);
        return int(negative ? 0u - bits : bits);
    }
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isDecimalDigit))
        return std::nullopt;
    const qlonglong magnitude = text.toLongLong(&ok, 10);
    const qlonglong value = negative ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace vcl
