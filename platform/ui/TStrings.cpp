#include "TStrings.h"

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

int TStrings::IndexOf(const QString& text) const { return static_cast<int>(m_items.indexOf(text)); }

void TStrings::Assign(const QStringList& items) {
    if (m_items == items)
        return;
    m_items = items;
    notifyChanged();
}

QString TStrings::CommaText() const {
    QStringList parts;
    for (const QString& item : m_items) {
        const bool needsQuotes = item.isEmpty() || item.contains(u',') || item.contains(u' ') ||
                                 item.contains(u'"');
        if (!needsQuotes) {
            parts.append(item);
            continue;
        }
        QString quoted = item;
        quoted.replace(u'"', QStringLiteral("\"\""));
        parts.append(u'"' + quoted + u'"');
    }
    return parts.join(u',');
}

void TStrings::SetCommaText(const QString& text) {
    QStringList items;
    QString current;
    bool inQuotes = false;
    bool hasItem = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                current.append(u'"');
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current.append(c);
            }
        } else if (c == u'"') {
            inQuotes = true;
            hasItem = true;
        } else if (c == u',') {
            items.append(current);
            current.clear();
            hasItem = true;
        } else {
            current.append(c);
            hasItem = true;
        }
    }
    if (hasItem)
        items.append(current);
    Assign(items);
}

void TStrings::BeginUpdate() { ++m_updateCount; }

void TStrings::EndUpdate() {
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_changedWhileUpdating) {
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
