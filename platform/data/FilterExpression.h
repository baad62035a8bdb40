#pragma once
// FilterExpression: a filter text (Recordset::SetFilter) parsed once into a tree whose
// comparisons already know their column and hold their value in the column's kind, so that
// applying it is a tight loop per comparison over the candidate rows.
//
// Grammar (keywords in any case):
//   filter     := or-expr
//   or-expr    := and-expr { OR and-expr }
//   and-expr   := term { AND term }
//   term       := "(" or-expr ")" | comparison          -- at most 32 parentheses deep
//   comparison := field ( "=" | "<>" | "<" | ">" | "<=" | ">=" | LIKE ) value
//   field      := name | "[" any text but "]" "]"
//   value      := number | 'text with '' for a quote' | #date# | NULL | TRUE | FALSE
//   number     := [ "-" | "+" ] [ "$" ] digits [ "." digits ] [ exponent ]   -- "$" is dropped
//   date       := yyyy-MM-dd or m/d/yyyy, then [ HH:mm[:ss[.fff]] ] or not
// LIKE patterns match without regard to case; "*" and "%" stand for any run of characters, and
// every other character, "_" too, for itself.

#include <QString>
#include <memory>
#include <vector>

namespace ado::detail {

class RecordStorage;
class FilterNode;

class FilterExpression {
public:
    /// Parses `text` (not blank) against the fields of `storage`. Throws Error naming the
    /// reason and its 1-based character position.
    static std::shared_ptr<const FilterExpression> parse(const QString& text,
                                                         const RecordStorage& storage);
    ~FilterExpression();

    const QString& text() const { return m_text; }
    /// The rows of `candidates` (ascending) that pass, ascending.
    std::vector<int> select(const RecordStorage& storage, const std::vector<int>& candidates) const;

    FilterExpression(QString text, std::unique_ptr<FilterNode> root);

private:
    QString m_text;
    std::unique_ptr<FilterNode> m_root;
};

} // namespace ado::detail
