/*
 * Turns a filter text such as "Price >= 10 and Name like 'a%'" into a tree of nodes, then runs
 * lists of row numbers through that tree. Parsing cuts the text into tokens and reads them by
 * recursive descent, looking up each field in the record storage and choosing a leaf that fits the
 * kind of its column; a text that cannot be read raises Error with the position. Selecting hands
 * the root an ascending list of rows; joins pass shrinking lists to their terms, and leaves loop
 * over one column each. A null value passes no leaf except the test against Null. Nodes keep field
 * indexes and constants but no reference to the storage, so the storage given for selecting must
 * have the same columns as the one used for parsing.
 */
#include "data/FilterExpression.h"

#include "data/RecordStorage.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <algorithm>
#include <functional>
#include <iterator>

namespace ado::detail {

// One node of a parsed filter: keeps the rows that pass.
class FilterNode {
public:
    // Nodes are owned and destroyed through NodePtr, a pointer to this base, so the destructor has
    // to be virtual.
    virtual ~FilterNode() = default;
    /// Fills `out` with the rows of `in` (ascending) that pass, ascending.
    virtual void select(const RecordStorage& storage, const std::vector<int>& in,
                        std::vector<int>& out) const = 0;
};

namespace {

// Limits how many parentheses may be open at once. Every '(' takes the parser through parseOr,
// parseAnd and parseTerm again, so the limit bounds the call stack in parsing, and with it the
// depth of the tree that select later walks.
constexpr int maximumDepth = 32;

using NodePtr = std::unique_ptr<FilterNode>;

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// Calls `f` with the standard comparison object of `op`, so that each comparison gets a loop
// of its own.
template <typename F> void withComparison(CompareOp op, F&& f) {
    // The operator is looked at once, before any row. The caller's generic lambda is instantiated
    // separately for each function object, so the comparison inside the row loop is fixed at
    // compile time.
    switch (op) {
    case CompareOp::Equal:
        f(std::equal_to<>());
        break;
    case CompareOp::NotEqual:
        f(std::not_equal_to<>());
        break;
    case CompareOp::Less:
        f(std::less<>());
        break;
    case CompareOp::Greater:
        f(std::greater<>());
        break;
    case CompareOp::LessEqual:
        f(std::less_equal<>());
        break;
    case CompareOp::GreaterEqual:
        f(std::greater_equal<>());
        break;
    }
}

// Keeps the rows for which `passes` holds, without a branch per row.
template <typename Pred>
void keepRows(const std::vector<int>& in, std::vector<int>& out, Pred passes) {
    // Room for every row is made first, since each row is written before it is known to pass. A
    // row that fails leaves `kept` where it is and the next one overwrites it: of {3, 5, 8} with
    // only 5 passing, slot 0 gets 3, then 5, slot 1 gets 8, and the final resize to 1 leaves {5}.
    // Order is kept, and `kept` never runs ahead of the rows read.
    out.resize(in.size());
    size_t kept = 0;
    for (const int row : in) {
        out[kept] = row;
        kept += passes(row) ? 1 : 0;
    }
    out.resize(kept);
}

// ---- Leaves ----

class NullTest final : public FilterNode {
public:
    NullTest(int field, bool wantNull) : m_field(field), m_wantNull(wantNull) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const auto& nulls = storage.column(m_field).nulls;
        // The null marks are tested for equality, so this leaf relies on them being exactly 0 or
        // 1, while the other leaves only ask whether a mark is non-zero.
        const quint8 wanted = m_wantNull ? 1 : 0;
        keepRows(in, out, [&](int row) { return nulls[size_t(row)] == wanted; });
    }

private:
    int m_field;
    bool m_wantNull;
};

// Integer-held kinds (integers, Booleans, dates, times): column value * scale op constant.
// The scale lets a date column (days) meet a date-time value (milliseconds).
class IntegerComparison final : public FilterNode {
public:
    IntegerComparison(int field, CompareOp op, qint64 constant, qint64 scale)
        : m_field(field), m_op(op), m_constant(constant), m_scale(scale) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const qint64* values = column.integers.data();
        const quint8* nulls = column.nulls.data();
        const qint64 constant = m_constant, scale = m_scale;
        withComparison(m_op, [&](auto compare) {
            keepRows(in, out, [&](int row) {
                // The null mark is tested first, so the number stored under a null never decides.
                // The column side is multiplied rather than the constant divided, which would lose
                // the time of day.
                return !nulls[row] && compare(values[row] * scale, constant);
            });
        });
    }

private:
    int m_field;
    CompareOp m_op;
    qint64 m_constant;
    qint64 m_scale;
};

// An adUnsignedBigInt column against a whole number it can hold, compared as unsigned.
class UnsignedComparison final : public FilterNode {
public:
    UnsignedComparison(int field, CompareOp op, quint64 constant)
        : m_field(field), m_op(op), m_constant(constant) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const qint64* values = column.integers.data();
        const quint8* nulls = column.nulls.data();
        const quint64 constant = m_constant;
        withComparison(m_op, [&](auto compare) {
            keepRows(in, out, [&](int row) {
                // The column keeps the quint64's bits in a qint64, so a value from 2^63 on reads
                // as negative there. Without the cast it would sort below every small number.
                return !nulls[row] && compare(quint64(values[row]), constant);
            });
        });
    }

private:
    int m_field;
    CompareOp m_op;
    quint64 m_constant;
};

// A Real column (adSingle, adDouble) against a number, as doubles.
class RealComparison final : public FilterNode {
public:
    RealComparison(int field, CompareOp op, double constant)
        : m_field(field), m_op(op), m_constant(constant) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const quint8* nulls = column.nulls.data();
        const double* values = column.reals.data();
        const double constant = m_constant;
        withComparison(m_op, [&](auto compare) {
            keepRows(in, out,
                     [&](int row) { return !nulls[row] && compare(values[row], constant); });
        });
    }

private:
    int m_field;
    CompareOp m_op;
    double m_constant;
};

// A decimal column against an exact number, by value.
class DecimalComparison final : public FilterNode {
public:
    DecimalComparison(int field, CompareOp op, const Decimal& constant)
        : m_field(field), m_op(op), m_constant(constant) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const quint8* nulls = column.nulls.data();
        const Decimal* values = column.decimals.data();
        withComparison(m_op, [&](auto compare) {
            keepRows(in, out, [&](int row) {
                // Decimal::compare answers below, equal to or above 0, and comparing that answer
                // with 0 lets one lambda serve all six operators. Scales do not matter: a stored
                // 1.50 equals a filter's 1.5.
                return !nulls[row] && compare(Decimal::compare(values[row], m_constant), 0);
            });
        });
    }

private:
    int m_field;
    CompareOp m_op;
    Decimal m_constant;
};

// A comparison that no value passes (an integer field against a number beyond its range, or
// equal to a fraction).
class NoRow final : public FilterNode {
public:
    void select(const RecordStorage&, const std::vector<int>&,
                std::vector<int>& out) const override {
        // `out` may still hold rows of an earlier term, because AndNode reuses its buffers. A node
        // has to replace what it finds there, and even one that keeps nothing must clear it.
        out.clear();
    }
};

// Compares text without regard to case, for order as well as equality: 'abc' = 'ABC' holds, and so
// 'abc' <> 'ABC' does not. QString::compare goes by character codes, not by the rules of a
// language. Digits are characters like any other here, so '10' is less than '9'.
class TextComparison final : public FilterNode {
public:
    TextComparison(int field, CompareOp op, QString constant)
        : m_field(field), m_op(op), m_constant(std::move(constant)) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const quint8* nulls = column.nulls.data();
        const TextColumn& values = column.texts;
        withComparison(m_op, [&](auto compare) {
            keepRows(in, out, [&](int row) {
                return !nulls[row] &&
                       compare(QString::compare(values[row], m_constant, Qt::CaseInsensitive), 0);
            });
        });
    }

private:
    int m_field;
    CompareOp m_op;
    QString m_constant;
};

// like: % and * match any run of characters, without regard to case; every other character,
// '_' too, matches itself. The common shapes ('x%', '%x', '%x%', 'x') use Qt's string search;
// the rest a wildcard match over case-folded code points.
class LikeComparison final : public FilterNode {
public:
    // The pattern is analysed once here, so that select only has to branch on the resulting shape
    // and not read the pattern again for each row.
    LikeComparison(int field, const QString& pattern) : m_field(field) { compile(pattern); }

    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        const Column& column = storage.column(m_field);
        const quint8* nulls = column.nulls.data();
        const TextColumn& values = column.texts;
        switch (m_shape) {
        case Shape::Whole:
            keepRows(in, out, [&](int row) {
                return !nulls[row] &&
                       QString::compare(values[row], m_literal, Qt::CaseInsensitive) == 0;
            });
            break;
        case Shape::Prefix:
            keepRows(in, out, [&](int row) {
                return !nulls[row] && values[row].startsWith(m_literal, Qt::CaseInsensitive);
            });
            break;
        case Shape::Suffix:
            keepRows(in, out, [&](int row) {
                return !nulls[row] && values[row].endsWith(m_literal, Qt::CaseInsensitive);
            });
            break;
        case Shape::Contains:
            keepRows(in, out,
                     [&](int row) { return !nulls[row] && m_matcher.indexIn(values[row]) >= 0; });
            break;
        case Shape::Wildcards: {
            // One buffer serves all rows of this call: foldInto clears it but keeps its capacity,
            // which saves an allocation per row. It is local, so select stays const and leaves no
            // state behind.
            std::vector<char32_t> folded;
            keepRows(in, out, [&](int row) {
                return !nulls[row] && matches(foldInto(values[row], folded));
            });
            break;
        }
        case Shape::Anything:
            // A pattern of wildcards alone passes every text, the empty one too, but still no
            // null.
            keepRows(in, out, [&](int row) { return !nulls[row]; });
            break;
        }
    }

private:
    enum class Shape { Whole, Prefix, Suffix, Contains, Wildcards, Anything };
    // Stands for a % or * in the compiled pattern. As no character has this value, a wildcard and
    // a literal can share one vector without being mistaken for each other.
    static constexpr char32_t anyRun = 0xFFFFFFFF; // outside Unicode

    static const std::vector<char32_t>& foldInto(const QString& text,
                                                 std::vector<char32_t>& folded) {
        // Fills the caller's buffer with one case-folded code point per character and returns that
        // same buffer. A surrogate pair is joined first, since its halves have no case of their
        // own; a surrogate without its partner is kept as it stands.
        folded.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            folded.push_back(QChar::toCaseFolded(c));
        }
        return folded;
    }

    // Chooses the cheapest search that gives the pattern's meaning, by the number of wildcard runs
    // and where they are. '%ab%' has two runs, one at each end, and becomes Contains with "ab";
    // 'ab%' becomes Prefix; 'a%b' has its one run in the middle and needs the wildcard match, as
    // does '%a%b', whose second run is not at the end.
    void compile(const QString& pattern) {
        // Runs of % and * collapse into one.
        foldInto(pattern, m_pattern);
        std::vector<char32_t> compiled;
        for (char32_t c : m_pattern) {
            if (c == U'%' || c == U'*') {
                if (compiled.empty() || compiled.back() != anyRun)
                    compiled.push_back(anyRun);
            } else {
                compiled.push_back(c);
            }
        }
        m_pattern = std::move(compiled);

        const auto runs = std::count(m_pattern.begin(), m_pattern.end(), anyRun);
        const bool leading = !m_pattern.empty() && m_pattern.front() == anyRun;
        const bool trailing = !m_pattern.empty() && m_pattern.back() == anyRun;
        // Taken from the pattern as written, not from the folded code points, because the Qt
        // searches that use it ignore case themselves.
        QString literal = pattern;
        literal.remove(QLatin1Char('%')).remove(QLatin1Char('*'));
        if (runs > 2 || (runs == 1 && !leading && !trailing) ||
            (runs == 2 && !(leading && trailing))) {
            m_shape = Shape::Wildcards;
        } else if (runs == 0) {
            // Tested before the empty literal below: the pattern '' has no run and no literal, and
            // must match only an empty text. With the two tests swapped it would match every text.
            m_shape = Shape::Whole;
        } else if (literal.isEmpty()) {
            m_shape = Shape::Anything;
        } else if (leading && trailing) {
            m_shape = Shape::Contains;
            // The matcher prepares its search table once here, and select then reuses it for each
            // row.
            m_matcher = QStringMatcher(literal, Qt::CaseInsensitive);
        } else {
            m_shape = leading ? Shape::Suffix : Shape::Prefix;
        }
        m_literal = literal;
    }

    // Matches without recursion, going back only to the latest run. For a%bc on "abbc": 'a'
    // matches, the run first takes nothing, 'b' matches, then 'c' meets the second 'b'. The run is
    // made to take one character more, and from there "bc" matches to the end. Both sides must
    // already be case-folded, as characters are compared for equality.
    bool matches(const std::vector<char32_t>& text) const {
        const std::vector<char32_t>& p = m_pattern;
        size_t pi = 0, ti = 0;
        size_t star = std::string::npos, resume = 0;
        while (ti < text.size()) {
            if (pi < p.size() && p[pi] != anyRun && p[pi] == text[ti]) {
                ++pi;
                ++ti;
            } else if (pi < p.size() && p[pi] == anyRun) {
                // The run starts out empty. `star` remembers its place in the pattern and `resume`
                // the place in the text where what follows it was last tried.
                star = pi++;
                resume = ti;
            } else if (star != std::string::npos) {
                // A mismatch after a run lets that run swallow one more character and tries the
                // rest again. Earlier runs need no second try: each took the shortest stretch that
                // worked, which leaves the most text for what follows.
                pi = star + 1;
                ti = ++resume;
            } else {
                return false;
            }
        }
        // The text is used up, and a run can match nothing, so a closing run is skipped. Any
        // literal still left in the pattern means no match.
        while (pi < p.size() && p[pi] == anyRun)
            ++pi;
        return pi == p.size();
    }

    int m_field;
    Shape m_shape = Shape::Whole;
    QString m_literal;
    QStringMatcher m_matcher;
    std::vector<char32_t> m_pattern;
};

// ---- Joins ----

class AndNode final : public FilterNode {
public:
    explicit AndNode(std::vector<NodePtr> terms) : m_terms(std::move(terms)) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        // The rows go back and forth between two buffers: each term reads `current` and writes
        // `out`, and the swap makes the survivors the next term's input. Terms run in the order
        // written, so a first term that drops many rows spares the later ones work. After the loop
        // the result is in `current`, whether or not it ended early.
        std::vector<int> current = in;
        for (const NodePtr& term : m_terms) {
            if (current.empty())
                break;
            term->select(storage, current, out);
            current.swap(out);
        }
        out.swap(current);
    }

private:
    std::vector<NodePtr> m_terms;
};

// Each further term is tried only on the rows that no earlier term let through.
class OrNode final : public FilterNode {
public:
    explicit OrNode(std::vector<NodePtr> terms) : m_terms(std::move(terms)) {}
    void select(const RecordStorage& storage, const std::vector<int>& in,
                std::vector<int>& out) const override {
        // Needs at least one term; parseOr builds this node only for two or more.
        m_terms.front()->select(storage, in, out);
        std::vector<int> rest, passed, merged;
        // set_difference and merge need ascending lists, which is why each node must keep the
        // order of its input. `rest` and `out` share no row, so merging adds no duplicates. With
        // {1, 2, 3, 4}, a first term passing {2} leaves {1, 3, 4}; a second passing {1, 4} gives
        // {1, 2, 4} and leaves {3}.
        std::set_difference(in.begin(), in.end(), out.begin(), out.end(), std::back_inserter(rest));
        for (size_t i = 1; i < m_terms.size() && !rest.empty(); ++i) {
            m_terms[i]->select(storage, rest, passed);
            merged.clear();
            std::merge(out.begin(), out.end(), passed.begin(), passed.end(),
                       std::back_inserter(merged));
            out.swap(merged);
            std::vector<int> stillOut;
            std::set_difference(rest.begin(), rest.end(), passed.begin(), passed.end(),
                                std::back_inserter(stillOut));
            rest.swap(stillOut);
        }
    }

private:
    std::vector<NodePtr> m_terms;
};

// ---- Tokens ----

enum class TokenType {
    // Closes every token list, so the parser can look at the current token without checking for
    // the end of the vector.
    End,
    Name,
    Number,
    Text,
    Date,
    Compare,
    Like,
    And,
    Or,
    Null,
    True,
    False,
    Open,
    Close
};

struct Token {
    TokenType type = TokenType::End;
    QString text; // the name, the text without quotes, the number or date as written
    // Has a meaning only for a Compare token; for the other types it keeps this default.
    CompareOp op = CompareOp::Equal;
    int position = 0; // 1-based
};

// Being noreturn, it can stand at the end of a function that has to return a value, as in
// readQuoted and makeComparison, and the code after a failed check can rely on the check having
// held.
[[noreturn]] void fail(int position, const QString& reason) {
    // The reason is filled in last. It often quotes the filter, where '%' is common, and a later
    // arg() would take something like %1 in it for a place to fill.
    throw Error(
        QStringLiteral("The filter cannot be read at position %1: %2.").arg(position).arg(reason));
}

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c) {
    // A '$' may stand inside a name but not begin one, since at the start it is read as the
    // currency sign of a number. A name with a blank or another character in it has to be written
    // in brackets.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isDigit(QChar c) {
    // ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Cuts the filter text into tokens from left to right. `m_at` is the next unread character, and
// each call of read either moves it on or throws, which is what ends the loop in run.
class Tokenizer {
public:
    explicit Tokenizer(const QString& text) : m_text(text) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            while (m_at < m_text.size() && m_text[m_at].isSpace())
                ++m_at;
            Token token;
            // Recorded after the blanks are skipped, so messages point at the token itself. For
            // the End token it is one past the last character.
            token.position = int(m_at) + 1;
            if (m_at >= m_text.size()) {
                tokens.push_back(token);
                return tokens;
            }
            read(token);
            tokens.push_back(std::move(token));
        }
    }

private:
    QChar peek(qsizetype ahead = 0) const {
        // Past the end it answers a null character, which equals none of the characters looked
        // for, so callers can look ahead without checking the length.
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : QChar();
    }

    void read(Token& token) {
        const QChar c = peek();
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            token.type = c == QLatin1Char('(') ? TokenType::Open : TokenType::Close;
            ++m_at;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            readOperator(token);
        } else if (c == QLatin1Char('\'')) {
            token.type = TokenType::Text;
            token.text = readQuoted(token.position);
        } else if (c == QLatin1Char('#')) {
            token.type = TokenType::Date;
            token.text = readDelimited(QLatin1Char('#'), token.position, "date");
        } else if (c == QLatin1Char('[')) {
            // A bracketed name is a Name whatever it says, which is how a field called And or Null
            // can be filtered, or one with blanks in its name.
            token.type = TokenType::Name;
            token.text = readDelimited(QLatin1Char(']'), token.position, "field name");
            if (token.text.trimmed().isEmpty())
                fail(token.position, QStringLiteral("the brackets hold no field name"));
        } else if (numberStartsAt(0)) {
            readNumber(token);
        } else if (isWordStart(c)) {
            readWord(token);
        } else {
            fail(token.position, QStringLiteral("unexpected character '%1'").arg(c));
        }
    }

    // Whether digits start `ahead` characters on, after at most a sign, a currency sign '$'
    // and a decimal point, in that order.
    bool numberStartsAt(qsizetype ahead) const {
        // "-$.5" counts as a number, while "$-5" does not, because the sign has to come first. A
        // lone '-' or '$' does not either, and ends up as an unexpected character.
        if (peek(ahead) == QLatin1Char('-') || peek(ahead) == QLatin1Char('+'))
            ++ahead;
        if (peek(ahead) == QLatin1Char('$'))
            ++ahead;
        if (peek(ahead) == QLatin1Char('.'))
            ++ahead;
        return isDigit(peek(ahead));
    }

    void readOperator(Token& token) {
        token.type = TokenType::Compare;
        // Both characters are fetched before `m_at` moves, as peek counts from there.
        const QChar c = peek(), next = peek(1);
        m_at += 1;
        if (c == QLatin1Char('=')) {
            // '=' stands alone: "=<" gives two tokens, which the parser then refuses because no
            // value follows the first.
            token.op = CompareOp::Equal;
        } else if (c == QLatin1Char('<') && next == QLatin1Char('>')) {
            token.op = CompareOp::NotEqual;
            ++m_at;
        } else if (next == QLatin1Char('=')) {
            token.op = c == QLatin1Char('<') ? CompareOp::LessEqual : CompareOp::GreaterEqual;
            ++m_at;
        } else {
            token.op = c == QLatin1Char('<') ? CompareOp::Less : CompareOp::Greater;
        }
        // The position is 1-based, so one less is the index where the operator starts.
        token.text = m_text.mid(token.position - 1, m_at - (token.position - 1));
    }

    QString readQuoted(int position) {
        QString text;
        // Starts behind the opening quote. At a quote, the next character decides: another quote
        // means one quote in the text, anything else ends it. So 'O''Brien' reads as O'Brien, and
        // '' as an empty text.
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text[m_at] == QLatin1Char('\'')) {
                if (peek(1) != QLatin1Char('\'')) {
                    ++m_at;
                    return text;
                }
                ++m_at; // a doubled quote stands for one
            }
            text += m_text[m_at];
        }
        fail(position, QStringLiteral("the quoted text has no closing quote"));
    }

    QString readDelimited(QChar close, int position, const char* what) {
        // The first closing character ends the token, with no way to double it, so a name that
        // contains ']' cannot be written in brackets.
        const qsizetype end = m_text.indexOf(close, m_at + 1);
        if (end < 0)
            fail(position,
                 QStringLiteral("the %1 has no closing '%2'").arg(QLatin1String(what)).arg(close));
        QString text = m_text.mid(m_at + 1, end - m_at - 1);
        m_at = end + 1;
        return text;
    }

    // A number as its text, without the currency sign.
    void readNumber(Token& token) {
        const qsizetype start = m_at;
        QString sign;
        if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+'))
            sign = m_text[m_at++];
        if (peek() == QLatin1Char('$'))
            ++m_at;
        // The text is put together from the sign and what starts here, which drops the '$' between
        // them: "-$12.50" becomes "-12.50".
        const qsizetype digits = m_at;
        while (isDigit(peek()))
            ++m_at;
        if (peek() == QLatin1Char('.')) {
            ++m_at;
            while (isDigit(peek()))
                ++m_at;
        }
        // An 'e' belongs to the number only when digits follow it, with or without a sign.
        // Otherwise it stays unread and the check below refuses the number: "1e" is an error, not
        // a 1 followed by a name.
        if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) &&
            (isDigit(peek(1)) ||
             ((peek(1) == QLatin1Char('-') || peek(1) == QLatin1Char('+')) && isDigit(peek(2))))) {
            // Passes the 'e' and the sign or first digit after it; the loop takes the digits that
            // remain.
            m_at += 2;
            while (isDigit(peek()))
                ++m_at;
        }
        // A number has to end cleanly. Without this, "12abc" would fall apart into a number and a
        // name, and "1.2.3" into two numbers, with a message about the wrong thing. The text
        // quoted includes the character that does not fit.
        if (isWordPart(peek()) || peek() == QLatin1Char('.'))
            fail(token.position,
                 QStringLiteral("'%1' is not a number").arg(m_text.mid(start, m_at - start + 1)));
        token.type = TokenType::Number;
        token.text = sign + m_text.mid(digits, m_at - digits);
    }

    void readWord(Token& token) {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && isWordPart(m_text[m_at]))
            ++m_at;
        token.text = m_text.mid(start, m_at - start);
        // Keywords are recognised in any case and any place, so a field with such a name needs
        // brackets. `text` keeps the spelling of the filter for messages.
        const QString word = token.text.toLower();
        if (word == QLatin1String("and"))
            token.type = TokenType::And;
        else if (word == QLatin1String("or"))
            token.type = TokenType::Or;
        else if (word == QLatin1String("like"))
            token.type = TokenType::Like;
        else if (word == QLatin1String("null"))
            token.type = TokenType::Null;
        else if (word == QLatin1String("true"))
            token.type = TokenType::True;
        else if (word == QLatin1String("false"))
            token.type = TokenType::False;
        else
            token.type = TokenType::Name;
    }

    const QString& m_text;
    qsizetype m_at = 0;
};

QString describe(const Token& token) {
    if (token.type == TokenType::End)
        return QStringLiteral("the end of the filter");
    // Puts back the # signs that the tokenizer took off, so the message shows the date as it was
    // typed.
    if (token.type == TokenType::Date)
        return QStringLiteral("#%1#").arg(token.text);
    return QStringLiteral("'%1'").arg(token.text);
}

// The text of a date value with a date between #s written m/d/yyyy, as record sets have long
// been filtered, rewritten yyyy-MM-dd; any other text as it stands.
QString isoDateText(const Token& value) {
    if (value.type != TokenType::Date)
        return value.text;
    // Static, so the expression is compiled only once. The lookahead wants a blank or the end
    // after the year, which rules out a fifth digit, and leaves the blank outside the match for
    // the time part that follows.
    static const QRegularExpression usDate(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?=\\s|$)"));
    const QRegularExpressionMatch match = usDate.match(value.text);
    if (!match.hasMatch())
        return value.text;
    // Turns "3/7/2024 10:30" into "2024-03-07 10:30": month first, both padded to two digits, the
    // rest copied from the end of the match. Whether the month and day exist is not checked here.
    return QStringLiteral("%1-%2-%3")
               .arg(match.captured(3), match.captured(1).rightJustified(2, QLatin1Char('0')),
                    match.captured(2).rightJustified(2, QLatin1Char('0'))) +
           value.text.mid(match.capturedEnd());
}

// ---- Parser ----

class Parser {
public:
    // Takes the tokens over, as they must not change while parsing: the parse methods hold
    // references into this vector.
    Parser(std::vector<Token> tokens, const RecordStorage& storage)
        : m_tokens(std::move(tokens)), m_storage(storage) {}

    NodePtr run() {
        NodePtr root = parseOr();
        // Catches a filter that goes on after a complete expression, such as "a = 1 b = 2", which
        // stops at b.
        if (current().type != TokenType::End)
            fail(current().position, QStringLiteral("expected 'and', 'or' or the end, found %1")
                                         .arg(describe(current())));
        return root;
    }

private:
    // Needs no bounds check: the list ends with End, and a method that takes End where it wanted
    // something else fails before it reads on.
    const Token& current() const { return m_tokens[m_at]; }
    const Token& take() { return m_tokens[m_at++]; }

    // Reads and-groups joined by 'or', so 'and' binds tighter: "a = 1 or b = 2 and c = 3" means a
    // = 1, or both of the others. A chain of any length becomes one flat node and not a nest of
    // pairs.
    NodePtr parseOr() {
        std::vector<NodePtr> terms;
        terms.push_back(parseAnd());
        while (current().type == TokenType::Or) {
            take();
            terms.push_back(parseAnd());
        }
        // A single term is returned as it is, which keeps needless joins out of the tree. The move
        // is required, since the element is a unique_ptr inside the vector.
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<OrNode>(std::move(terms));
    }

    NodePtr parseAnd() {
        std::vector<NodePtr> terms;
        terms.push_back(parseTerm());
        while (current().type == TokenType::And) {
            take();
            terms.push_back(parseTerm());
        }
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<AndNode>(std::move(terms));
    }

    NodePtr parseTerm() {
        if (current().type != TokenType::Open)
            return parseComparison();
        const Token& open = take();
        // Counts the parentheses open at this moment, not those in the whole filter: the closing
        // one takes its count back, so groups side by side do not add up. After a failure the
        // count no longer matters, as the exception ends the parse.
        if (++m_depth > maximumDepth)
            fail(open.position,
                 QStringLiteral("parentheses nest deeper than %1").arg(maximumDepth));
        NodePtr inner = parseOr();
        if (current().type != TokenType::Close)
            fail(current().position,
                 QStringLiteral("expected ')' to close the '(' at position %1, found %2")
                     .arg(open.position)
                     .arg(describe(current())));
        take();
        --m_depth;
        return inner;
    }

    NodePtr parseComparison() {
        const Token& name = take();
        // An empty filter ends up here too: its only token is End, so it is refused and does not
        // mean "every row".
        if (name.type != TokenType::Name)
            fail(name.position,
                 QStringLiteral("expected a field name, found %1").arg(describe(name)));
        // The name is resolved to an index now, so an unknown field is reported while parsing and
        // selecting needs no look-up. Blanks just inside the brackets are ignored.
        const int field = m_storage.fieldIndex(name.text.trimmed());
        if (field < 0)
            fail(name.position, QStringLiteral("there is no field '%1'").arg(name.text));
        const Token& op = take();
        if (op.type != TokenType::Compare && op.type != TokenType::Like)
            fail(op.position, QStringLiteral("expected a comparison after the field '%1', found %2")
                                  .arg(name.text, describe(op)));
        const Token& value = take();
        // Only a literal may stand on the right. "a = b" is refused because b is a Name: two
        // fields cannot be compared, and text needs its quotes.
        switch (value.type) {
        case TokenType::Number:
        case TokenType::Text:
        case TokenType::Date:
        case TokenType::Null:
        case TokenType::True:
        case TokenType::False:
            break;
        default:
            fail(value.position, QStringLiteral("expected a value, found %1").arg(describe(value)));
        }
        if (op.type == TokenType::Like)
            return makeLike(field, value);
        return makeComparison(field, op.op, value);
    }

    NodePtr makeLike(int field, const Token& value) const {
        // Checked here because LikeComparison reads the column's texts without asking for its
        // kind.
        if (m_storage.column(field).kind != ValueKind::Text)
            fail(value.position, QStringLiteral("like works on text fields, and '%1' is none")
                                     .arg(fieldName(field)));
        if (value.type != TokenType::Text)
            fail(value.position, QStringLiteral("like takes a pattern in quotes"));
        return std::make_unique<LikeComparison>(field, value.text);
    }

    NodePtr makeComparison(int field, CompareOp op, const Token& value) const {
        // Handled before the kind is looked at, so a test against Null works for a field of any
        // kind, binary ones included. "= Null" keeps the rows without a value, "<> Null" those
        // with one.
        if (value.type == TokenType::Null) {
            if (op != CompareOp::Equal && op != CompareOp::NotEqual)
                fail(value.position, QStringLiteral("Null can only be compared with = or <>"));
            return std::make_unique<NullTest>(field, op == CompareOp::Equal);
        }
        const ValueKind kind = m_storage.column(field).kind;
        switch (kind) {
        case ValueKind::Integer:
        case ValueKind::Unsigned:
        case ValueKind::Real:
        case ValueKind::Decimal:
            return makeNumber(field, kind, op, value);
        case ValueKind::Boolean:
            return makeBoolean(field, op, value);
        case ValueKind::Text:
            // A number without quotes is accepted and compared as the text it was written with:
            // Code = 007 looks for "007", not "7". A date, True or False has to be quoted.
            if (value.type != TokenType::Text && value.type != TokenType::Number)
                fail(value.position, QStringLiteral("the field '%1' holds text; write %2 in quotes")
                                         .arg(fieldName(field), describe(value)));
            return std::make_unique<TextComparison>(field, op, value.text);
        case ValueKind::DateTime:
        case ValueKind::Date:
            return makeDate(field, kind, op, value);
        case ValueKind::Time:
            return makeTime(field, op, value);
        case ValueKind::Binary:
            break;
        }
        fail(value.position,
             QStringLiteral("the binary field '%1' cannot be filtered").arg(fieldName(field)));
    }

    // Integers and decimals compare exactly, never through a double: 2^63 is above every
    // bigint, 0.1 is one tenth.
    NodePtr makeNumber(int field, ValueKind kind, CompareOp op, const Token& value) const {
        // The value may be a number or a quoted text that reads as one. It is first read as a
        // double, which settles whether it is a number at all. For fields that are not Real the
        // same text is then read again as a Decimal, because a double would already have rounded
        // 9007199254740993 to 9007199254740992.
        const std::string text = value.text.toStdString();
        double real = 0;
        if ((value.type != TokenType::Number && value.type != TokenType::Text) ||
            !parseReal(text, real))
            fail(value.position, QStringLiteral("the field '%1' holds numbers, and %2 is none")
                                     .arg(fieldName(field), describe(value)));
        if (kind == ValueKind::Real)
            return std::make_unique<RealComparison>(field, op, real);
        Decimal exact;
        if (!parseDecimal(text, exact))
            fail(value.position,
                 QStringLiteral("the field '%1' holds numbers of at most %2 digits, and %3 is none")
                     .arg(fieldName(field))
                     .arg(Decimal::maxDigits)
                     .arg(describe(value)));
        if (kind == ValueKind::Decimal)
            return std::make_unique<DecimalComparison>(field, op, exact);
        return makeWhole(field, kind, op, exact);
    }

    // An integer field against any number, as a comparison with a whole number: v < 1.5 is
    // v < 2, v >= 1.5 is v >= 2, v = 1.5 holds for none; a bound beyond the field's range holds
    // for every value or for none.
    static NodePtr makeWhole(int field, ValueKind kind, CompareOp op, const Decimal& number) {
        // Compared by value, so 2.00 counts as whole.
        const bool whole = number == number.floor();
        Decimal bound = number;
        switch (op) {
        case CompareOp::Equal:
            if (!whole)
                return std::make_unique<NoRow>();
            break;
        case CompareOp::NotEqual:
            // No whole number equals a fraction, so <> 1.5 holds for every value. The result is
            // still "has a value" and not "every row", as nulls pass no comparison.
            if (!whole)
                return std::make_unique<NullTest>(field, false);
            break;
        case CompareOp::Less:
        case CompareOp::GreaterEqual:
            // No whole number lies between a fraction and its ceiling, so moving the bound up
            // changes neither comparison. For -1.5, v < -1.5 becomes v < -1, which starts at -2 as
            // it should.
            bound = number.ceil();
            break;
        case CompareOp::LessEqual:
        case CompareOp::Greater:
            // The mirror case: v <= 1.5 becomes v <= 1, and v > -1.5 becomes v > -2, which lets -1
            // through.
            bound = number.floor();
            break;
        }
        if (kind == ValueKind::Unsigned) {
            // Answers nothing for a negative bound too, so "v >= -1" on an unsigned field goes on
            // to the range rule below.
            if (const std::optional<quint64> value = bound.toUnsigned())
                return std::make_unique<UnsignedComparison>(field, op, *value);
        } else if (const std::optional<qint64> value = bound.toInteger()) {
            return std::make_unique<IntegerComparison>(field, op, *value, 1);
        }
        // Beyond the range: above every value or below every one.
        const bool above = !bound.isNegative();
        // `below` says that the operator wants values under the bound. A bound above the range
        // satisfies those operators for every value, one below it satisfies the others. On a
        // signed field, v < 2^63 has both true and passes every value, while v > 2^63 passes none.
        // Equality never holds, inequality does for each value.
        const bool below = op == CompareOp::Less || op == CompareOp::LessEqual;
        const bool passes = op == CompareOp::NotEqual || (op != CompareOp::Equal && below == above);
        if (passes)
            return std::make_unique<NullTest>(field, false);
        return std::make_unique<NoRow>();
    }

    NodePtr makeBoolean(int field, CompareOp op, const Token& value) const {
        bool truth = false;
        double number = 0;
        if (value.type == TokenType::True || value.type == TokenType::False)
            truth = value.type == TokenType::True;
        else if (value.type == TokenType::Number && parseReal(value.text.toStdString(), number))
            truth = number != 0;
        else if (value.type != TokenType::Text || !parseBoolean(value.text.toStdString(), truth))
            fail(value.position,
                 QStringLiteral("the field '%1' holds True or False, and %2 is none")
                     .arg(fieldName(field), describe(value)));
        // The value is brought to 0 or 1, the way the column holds it. A filter of = -1 therefore
        // finds the true rows, where comparing with -1 itself would find none.
        return std::make_unique<IntegerComparison>(field, op, truth ? 1 : 0, 1);
    }

    NodePtr makeDate(int field, ValueKind kind, CompareOp op, const Token& value) const {
        qint64 naive = 0;
        if ((value.type != TokenType::Date && value.type != TokenType::Text) ||
            !parseDateTime(isoDateText(value).toStdString(), naive))
            fail(value.position, QStringLiteral("the field '%1' holds dates, and %2 is no date "
                                                "(yyyy-MM-dd or m/d/yyyy, then HH:mm:ss or not)")
                                     .arg(fieldName(field), describe(value)));
        // A date at midnight is compared in whole days, with no multiplication needed. The
        // division is exact because the remainder is 0.
        if (kind == ValueKind::Date && naive % msPerDay == 0)
            return std::make_unique<IntegerComparison>(field, op, naive / msPerDay, 1);
        // With a time of day, a date column is raised to milliseconds and each day counts as its
        // midnight. If the filter says day 10 at 01:00, the constant is 867 600 000; day 10 gives
        // 864 000 000 and is less, day 11 gives 950 400 000 and is greater, and no day is equal.
        return std::make_unique<IntegerComparison>(field, op, naive,
                                                   kind == ValueKind::Date ? msPerDay : 1);
    }

    NodePtr makeTime(int field, CompareOp op, const Token& value) const {
        // The time may stand between # signs or quotes and becomes milliseconds since midnight,
        // the unit of the column: 10:30 is 37 800 000.
        qint64 msOfDay = 0;
        if ((value.type != TokenType::Date && value.type != TokenType::Text) ||
            !parseTime(value.text.toStdString(), msOfDay))
            fail(value.position,
                 QStringLiteral("the field '%1' holds times of day, and %2 is none (HH:mm:ss)")
                     .arg(fieldName(field), describe(value)));
        return std::make_unique<IntegerComparison>(field, op, msOfDay, 1);
    }

    QString fieldName(int field) const { return m_storage.fields()[field].name; }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_depth = 0;
    // Used only while parsing, for names and kinds. The nodes do not refer to it, so the tree does
    // not depend on this storage staying alive.
    const RecordStorage& m_storage;
};

} // namespace

FilterExpression::FilterExpression(QString text, std::unique_ptr<FilterNode> root)
    : m_text(std::move(text)), m_root(std::move(root)) {}

// Defined here because destroying the unique_ptr needs the complete FilterNode, which is declared
// in this source file.
FilterExpression::~FilterExpression() = default;

std::shared_ptr<const FilterExpression> FilterExpression::parse(const QString& text,
                                                                const RecordStorage& storage) {
    // The tokenizer only refers to `text`, which outlives the call of run. If either step throws,
    // no expression is created, so a FilterExpression always has a root.
    Parser parser(Tokenizer(text).run(), storage);
    return std::make_shared<const FilterExpression>(text, parser.run());
}

std::vector<int> FilterExpression::select(const RecordStorage& storage,
                                          const std::vector<int>& candidates) const {
    // The candidates have to be ascending, without which the set operations of OrNode give wrong
    // results, and they must be rows the storage has, as the leaves index the columns unchecked.
    // The answer is a new list in the same order.
    std::vector<int> passed;
    m_root->select(storage, candidates, passed);
    return passed;
}

} // namespace ado::detail
