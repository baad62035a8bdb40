#pragma once
// TStrings: an ordered list of texts with change notification that can be suspended, as the
// toolkit's string lists are (combo-box items, a grid column's key and pick lists, dictionary
// fills). Backed by QStringList.

#include "TEvent.h"

#include <QObject>
#include <QStringList>

namespace vcl {

class TStrings : public QObject {
    Q_OBJECT
public:
    explicit TStrings(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(m_items.size()); }
    /// The text at `index`; an index out of range answers an empty text.
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& text);

    /// Appends and answers the new index.
    int Add(const QString& text);
    void Insert(int index, const QString& text);
    void Delete(int index);
    void Clear();
    /// The first index of `text`, ignoring case unless CaseSensitive is on; -1 when absent.
    int IndexOf(const QString& text) const;
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

    void Assign(const QStringList& items);
    const QStringList& toStringList() const { return m_items; }

    /// The items joined by Delimiter (',' unless set). An item holding the delimiter, a quote,
    /// a space or a control character is quoted, inner quotes doubled; a list of one empty item
    /// is written "\"\"". Setting it splits a text of that form: outside quotes, spaces and
    /// control characters separate items too, and a delimiter at the very end adds an empty
    /// item.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    /// DelimitedText with ',' as the delimiter, whatever Delimiter is.
    QString CommaText() const;
    void SetCommaText(const QString& text);

    /// Change notification is held back between the outermost BeginUpdate and its EndUpdate,
    /// which raises OnChange once when anything changed meanwhile.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    TNotifyEvent OnChange;

signals:
    /// Emitted with every notification, for Qt-side listeners such as item views.
    void changed();

private:
    void notifyChanged();

    QStringList m_items;
    QChar m_delimiter = u',';
    bool m_caseSensitive = false;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};

} // namespace vcl
