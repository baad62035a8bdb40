/*
 * Keeps an ordered list of texts and reports changes to it. A change to the items ends in
 * notifyChanged, which raises OnChange and then changed() at once or, inside BeginUpdate, only
 * sets a flag that the outermost EndUpdate acts on. The delimited and comma texts share one joiner
 * and one splitter and differ only in the delimiter; loading either replaces the list through
 * Assign, so it gives at most one notification.
 */
#include "TStrings.h"

#include <algorithm>

namespace vcl {

TStrings::TStrings(QObject* parent) : QObject(parent) {}

QString TStrings::Strings(int index) const {
    return index >= 0 && index < Count() ? m_items.at(index) : QString();
}

void TStrings::SetStrings(int index, const QString& text) {
    if (index < 0 || index >= Count() || m_items.at(index) == text)
        return;
    m_items[index] = text;
    notifyChanged();
}

int TStrings::Add(const QString& text) {
    m_items.append(text);
    notifyChanged();
    return Count() - 1;
}

void TStrings::Insert(int index, const QString& text) {
    // The index is clamped: with three items, -1 inserts at the front and 9 appends.
    m_items.insert(qBound(0, index, Count()), text);
    notifyChanged();
}

void TStrings::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    m_items.removeAt(index);
    notifyChanged();
}

void TStrings::Clear() {
    if (m_items.isEmpty())
        return;
    m_items.clear();
    notifyChanged();
}

int TStrings::IndexOf(const QString& text) const {
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < Count(); ++i)
        if (m_items.at(i).compare(text, cs) == 0)
            return i;
    return -1;
}

void TStrings::Assign(const QStringList& items) {
    // The comparison is exact whatever CaseSensitive says, so a difference in letter case alone
    // still counts as a change.
    if (m_items == items)
        return;
    m_items = items;
    notifyChanged();
}

namespace {

// Spaces and control characters: they separate items outside quotes and force quotes inside.
bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

QString joinDelimited(const QStringList& items, QChar delimiter) {
    // Joined plainly, a single empty item would give an empty text, which splits back into no
    // items at all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        const bool needsQuotes = std::any_of(item.cbegin(), item.cend(), [delimiter](QChar c) {
            return isBlank(c) || c == u'"' || c == delimiter;
        });
        if (!needsQuotes) {
            parts.append(item);
            continue;
        }
        QString quoted = item;
        quoted.replace(u'"', QStringLiteral("\"\""));
        parts.append(u'"' + quoted + u'"');
    }
    return parts.join(delimiter);
}

// Splits in one pass. With ',' as the delimiter, the text a "b,c",d gives the three items a and
// b,c and d. A quote inside an unquoted item is kept as it stands, and a quoted item that is never
// closed runs to the end of the text.
QStringList splitDelimited(const QString& text, QChar delimiter) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            for (++i; i < n; ++i) {
                if (text.at(i) != u'"') {
                    item.append(text.at(i));
                } else if (i + 1 < n && text.at(i + 1) == u'"') {
                    item.append(u'"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text.at(i)) && text.at(i) != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < n && text.at(i) == delimiter) {
            // Nothing follows a final delimiter, so the loop would end without the empty item it
            // stands for: "a," gives a and an empty text.
            if (i + 1 == n)
                items.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace

QString TStrings::DelimitedText() const {
    return joinDelimited(m_items, m_delimiter);
}

void TStrings::SetDelimitedText(const QString& text) {
    Assign(splitDelimited(text, m_delimiter));
}

QString TStrings::CommaText() const {
    return joinDelimited(m_items, u',');
}

void TStrings::SetCommaText(const QString& text) {
    Assign(splitDelimited(text, u','));
}

void TStrings::BeginUpdate() {
    ++m_updateCount;
}

void TStrings::EndUpdate() {
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_changedWhileUpdating) {
        // The flag is cleared before the handlers run, so that a change one of them makes in a new
        // update block is recorded afresh.
        m_changedWhileUpdating = false;
        OnChange(this);
        emit changed();
    }
}

void TStrings::notifyChanged() {
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    OnChange(this);
    emit changed();
}

} // namespace vcl
