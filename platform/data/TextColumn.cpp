/*
 * Stores each row as a code into a list of texts, whose entry 0 must stay the empty text. Adding
 * never looks for duplicates, so replaced texts pile up until set() has the list compacted and the
 * codes renumbered.
 */
#include "data/TextColumn.h"

#include <utility>

namespace ado::detail {

TextColumn::TextColumn() : m_texts(1) {}

void TextColumn::resize(size_t rows) {
    m_codes.resize(rows, 0);
}

void TextColumn::reserve(size_t rows) {
    m_codes.reserve(rows);
}

void TextColumn::set(size_t row, QString text) {
    if (m_codes[row] != 0)
        ++m_replaced;
    m_codes[row] = addText(std::move(text));
    // Must follow the store above: a text no row holds yet would be dropped.
    if (m_replaced > m_codes.size())
        dropUnheldTexts();
}

quint32 TextColumn::addText(QString text) {
    if (text.isEmpty())
        return 0;
    m_texts.push_back(std::move(text));
    return quint32(m_texts.size() - 1);
}

void TextColumn::append(TextColumn&& block) {
    // The block's codes name its own list, which follows this one's; its empty text stays 0.
    const quint32 shift = quint32(m_texts.size() - 1);
    // With 3 texts here the shift is 2, so the block's code 1 becomes 3, the first free place.
    for (const quint32 code : block.m_codes)
        m_codes.push_back(code == 0 ? 0 : code + shift);
    m_texts.insert(m_texts.end(), std::make_move_iterator(block.m_texts.begin() + 1),
                   std::make_move_iterator(block.m_texts.end()));
    m_replaced += block.m_replaced;
    block = TextColumn();
}

void TextColumn::dropUnheldTexts() {
    constexpr quint32 unheld = ~quint32(0);
    std::vector<quint32> newCode(m_texts.size(), unheld);
    newCode[0] = 0;
    std::vector<QString> held(1);
    for (quint32& code : m_codes) {
        // Codes 3, 0, 3, 1 become 1, 0, 1, 2: a text moves once, at its first row.
        if (newCode[code] == unheld) {
            newCode[code] = quint32(held.size());
            held.push_back(std::move(m_texts[code]));
        }
        code = newCode[code];
    }
    m_texts = std::move(held);
    m_replaced = 0;
}

} // namespace ado::detail
