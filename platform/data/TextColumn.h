#pragma once
// TextColumn: the texts of one text column, held as a 4-byte code per row into the column's
// list of texts.
//
// List columns (names, operators, states) repeat a few texts over many rows: a row costs 4
// bytes instead of a QString's 24, and the XML reader makes each distinct text once and hands
// out its code, instead of copying a QString (an atomic reference count) into every cell.
// Code 0 is the empty text, which Null rows hold as well. Private to the engine.

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace ado::detail {

class TextColumn {
public:
    TextColumn();

    // ---- reading ----
    size_t size() const { return m_codes.size(); }
    const QString& operator[](size_t row) const { return m_texts[m_codes[row]]; }
    /// The code of the text of `row`: an index into texts(). Rows with equal codes hold equal
    /// texts; rows with different codes may too.
    quint32 code(size_t row) const { return m_codes[row]; }
    /// The texts by code; at 0 the empty text.
    const std::vector<QString>& texts() const { return m_texts; }

    // ---- writing ----
    /// New rows hold the empty text.
    void resize(size_t rows);
    void reserve(size_t rows);
    /// Writes `text` into `row`. The text it replaces stays in the list until the texts
    /// replaced so far outnumber the rows; then every text no row holds is dropped (the codes
    /// of the others change).
    void set(size_t row, QString text);
    /// Adds `text` to the list and answers its code, for setCode(); the empty text is 0.
    quint32 addText(QString text);
    /// Gives `row` the text of `code`, from addText() (a new row's: no text is replaced).
    void setCode(size_t row, quint32 code) { m_codes[row] = code; }
    /// Appends the rows of `block`, its texts after this column's, and empties `block`.
    void append(TextColumn&& block);

private:
    void dropUnheldTexts();

    std::vector<quint32> m_codes; // by row
    std::vector<QString> m_texts; // by code
    size_t m_replaced = 0;        // texts replaced by set() since the list was last cleaned
};

} // namespace ado::detail
