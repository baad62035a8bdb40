// RecordsetToXml: the schema from the fields, then one z:row per visible row with an attribute
// per non-Null value.

#include "data/AdoXml.h"
#include "data/AdoXmlFormat.h"
#include "data/RecordsetView.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

namespace {

using detail::Column;
using detail::RecordStorage;
using detail::ValueKind;

// Attribute text in single quotes. Tabs and line breaks become references so that attribute
// normalisation keeps them; U+FFFD becomes &#xFFFD;, since a reader takes a bare U+FFFD for
// damaged input. Other control characters, U+FFFE, U+FFFF and unpaired surrogates are no
// characters of an XML document, not even as references: a text holding one is refused.
/// Whether `c` goes into attribute text as it stands.
bool isPlain(char16_t c) {
    return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '\'' &&
           (c < 0xD800 || (c > 0xDFFF && c < 0xFFFD));
}

char16_t* writeAscii(char16_t* out, const char* first, const char* last) {
    while (first != last)
        *out++ = char16_t(static_cast<unsigned char>(*first++));
    return out;
}

char16_t* writeAscii(char16_t* out, std::string_view text) {
    return writeAscii(out, text.data(), text.data() + text.size());
}

char16_t* writeInteger(char16_t* out, qint64 value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return writeAscii(out, digits, end);
}

// As printf's %0<width>d: a minus sign, then digits padded with zeros to `width` characters in
// all (the sign counted); wider values are written whole.
char16_t* writePadded(char16_t* out, int value, int width) {
    static constexpr int widthLimits[] = {1, 10, 100, 1000, 10000};
    if (width > 0 && width < 5 && value >= 0 && value < widthLimits[width]) {
        // Exactly `width` digits: the fields of every date and time the record sets hold.
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        return out + width;
    }
    char digits[16];
    const char* first = digits;
    const char* last = std::to_chars(digits, digits + sizeof digits, value).ptr;
    if (*first == '-') {
        *out++ = u'-';
        ++first;
        --width;
    }
    for (qsizetype zeros = width - (last - first); zeros > 0; --zeros)
        *out++ = u'0';
    return writeAscii(out, first, last);
}

// A decimal of at most 15 significant digits, which is how nearly every amount of a list
// comes: when one rounds to the double, it is the only one (two such decimals never round to
// the same double), so its digits are the shortest that read back as the double, the digits
// std::to_chars finds with far more work. Answers false, leaving `digits` undefined, when
// there is none; `decimals` is then how many of the digits follow the point.
bool shortDecimal(double magnitude, std::uint64_t& digits, int& decimals) {
    // Exact powers of ten, so that n / 10^k is the double nearest to the decimal n·10^-k.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr double limit = 1e15;
    if (!(magnitude >= 1e-7 && magnitude < limit))
        return false;
    // The most places that keep the scaled value under 10^15: the finest grid of decimals of
    // 15 digits, still coarser than the doubles around the value.
    int places = 22;
    while (magnitude * powers[places] >= limit)
        --places;
    const double scaled = std::nearbyint(magnitude * powers[places]);
    if (scaled >= limit || scaled / powers[places] != magnitude)
        return false;
    digits = std::uint64_t(scaled);
    while (places > 0 && digits % 10 == 0) {
        digits /= 10;
        --places;
    }
    decimals = places;
    return true;
}

// The decimal `digits`·10^-`decimals` in whichever of fixed and exponent notation is shorter,
// fixed when both are as long, as std::to_chars writes it.
char16_t* writeDecimal(char16_t* out, std::uint64_t digits, int decimals) {
    char text[24];
    const char* const end = std::to_chars(text, text + sizeof text, digits).ptr;
    const int length = int(end - text);
    const char* significantEnd = end;
    while (significantEnd - text > 1 && significantEnd[-1] == '0')
        --significantEnd;
    const int significant = int(significantEnd - text);
    const int exponent = length - 1 - decimals;
    const int fixedLength = decimals == 0 ? length : std::max(length, decimals + 1) + 1;
    const int exponentLength =
        significant + (significant > 1 ? 1 : 0) + 2 + (std::abs(exponent) >= 100 ? 3 : 2);
    if (fixedLength <= exponentLength) {
        if (decimals == 0)
            return writeAscii(out, text, end);
        if (length > decimals) {
            out = writeAscii(out, text, end - decimals);
            *out++ = u'.';
            return writeAscii(out, end - decimals, end);
        }
        *out++ = u'0';
        *out++ = u'.';
        for (int zeros = decimals - length; zeros > 0; --zeros)
            *out++ = u'0';
        return writeAscii(out, text, end);
    }
    *out++ = char16_t(text[0]);
    if (significant > 1) {
        *out++ = u'.';
        out = writeAscii(out, text + 1, significantEnd);
    }
    *out++ = u'e';
    *out++ = exponent < 0 ? u'-' : u'+';
    return writePadded(out, std::abs(exponent), 2);
}

// The shortest text that reads back as the same double.
char16_t* writeReal(char16_t* out, double value) {
    std::uint64_t digits = 0;
    int decimals = 0;
    if (shortDecimal(std::abs(value), digits, decimals)) {
        if (std::signbit(value))
            *out++ = u'-';
        return writeDecimal(out, digits, decimals);
    }
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return writeAscii(out, text, end);
}

char16_t* writeUnsigned(char16_t* out, quint64 value) {
    char text[24];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    return writeAscii(out, text, end);
}

// An exact decimal with the digits it holds.
char16_t* writeExact(char16_t* out, const Decimal& value) {
    char text[Decimal::maxTextSize];
    const char* const end = value.toChars(text);
    return writeAscii(out, text, end);
}

// "yyyy-MM-dd"; as the record sets hold only years 1 to 9999, always ten characters there.
char16_t* writeDate(char16_t* out, qint64 julianDay) {
    int year, month, day;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    out = writePadded(out, year, 4);
    *out++ = u'-';
    out = writePadded(out, month, 2);
    *out++ = u'-';
    return writePadded(out, day, 2);
}

// "HH:mm:ss", with ".zzz" when the milliseconds are not zero.
char16_t* writeTime(char16_t* out, qint64 msOfDay) {
    const int ms = int(msOfDay % 1000);
    const int seconds = int(msOfDay / 1000);
    out = writePadded(out, seconds / 3600, 2);
    *out++ = u':';
    out = writePadded(out, seconds / 60 % 60, 2);
    *out++ = u':';
    out = writePadded(out, seconds % 60, 2);
    if (ms == 0)
        return out;
    *out++ = u'.';
    return writePadded(out, ms, 3);
}

char16_t* writeDateTime(char16_t* out, qint64 naiveMs) {
    const qint64 julianDay = naiveMs / detail::msPerDay;
    out = writeDate(out, julianDay);
    *out++ = u'T';
    return writeTime(out, naiveMs - julianDay * detail::msPerDay);
}

char16_t* writeHex(char16_t* out, const QByteArray& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = char16_t(digits[b >> 4]);
        *out++ = char16_t(digits[b & 0xF]);
    }
    return out;
}

// What writeEscaped throws for a character the format cannot hold, for the caller to name the
// field and the row.
struct UnwritableCharacter {
    char16_t character;
    qsizetype at; // 0-based
};

// Text for a single-quoted attribute, escaped as isPlain() says.
char16_t* writeEscaped(char16_t* out, const QString& text) {
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (isPlain(c))
            continue;
        out = std::copy(data + runStart, data + i, out);
        runStart = i + 1;
        switch (c) {
        case u'&':
            out = writeAscii(out, "&amp;");
            continue;
        case u'<':
            out = writeAscii(out, "&lt;");
            continue;
        case u'>':
            out = writeAscii(out, "&gt;");
            continue;
        case u'\'':
            out = writeAscii(out, "&apos;");
            continue;
        default:
            break;
        }
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            static constexpr char digits[] = "0123456789abcdef";
            out = writeAscii(out, "&#x");
            *out++ = char16_t(digits[c]);
            *out++ = u';';
        } else if (QChar::isHighSurrogate(c) && i + 1 < size &&
                   QChar::isLowSurrogate(data[i + 1])) {
            *out++ = c;
            *out++ = data[++i];
            runStart = i + 1;
        } else if (c == 0xFFFD) {
            out = writeAscii(out, "&#xFFFD;");
        } else {
            throw UnwritableCharacter{c, i};
        }
    }
    return std::copy(data + runStart, data + size, out);
}

void appendEscaped(QString& out, const QString& text) {
    const qsizetype size = out.size();
    out.resize(size + 8 * text.size()); // the most an escaped character takes
    char16_t* begin = reinterpret_cast<char16_t*>(out.data());
    out.resize(writeEscaped(begin + size, text) - begin);
}

void appendAttribute(QString& out, QLatin1String name, const QString& value) {
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("='");
    appendEscaped(out, value);
    out += QLatin1Char('\'');
}

void appendFlag(QString& out, QLatin1String name, bool on) {
    if (on)
        out += QLatin1Char(' ') + name + QLatin1String("='true'");
}

void appendNumber(QString& out, QLatin1String name, int value) {
    if (value > 0)
        out += QLatin1Char(' ') + name + QLatin1String("='") + QString::number(value) +
               QLatin1Char('\'');
}

// The attribute name of each field: its own name when that is a plain XML name, otherwise c<N>
// (with rs:name giving the real one), made unique against every other name.
QStringList attributeNames(const QList<FieldInfo>& fields) {
    QSet<QString> used;
    for (const FieldInfo& field : fields) {
        if (detail::xml::isPlainAttributeName(field.name))
            used.insert(field.name);
    }
    QStringList names;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (detail::xml::isPlainAttributeName(fields[i].name)) {
            names.append(fields[i].name);
            continue;
        }
        QString name = QStringLiteral("c%1").arg(i);
        while (used.contains(name))
            name += QLatin1Char('_');
        used.insert(name);
        names.append(name);
    }
    return names;
}

QString characterName(char16_t c) {
    return QStringLiteral("U+%1").arg(
        QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

void appendSchema(QString& out, const QList<FieldInfo>& fields, const QStringList& names) {
    out += QLatin1String("<s:Schema id='RowsetSchema'>\n"
                         "\t<s:ElementType name='row' content='eltOnly'>\n");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = fields[i];
        out += QLatin1String("\t\t<s:AttributeType");
        appendAttribute(out, QLatin1String("name"), names[i]);
        try {
            if (names[i] != field.name)
                appendAttribute(out, QLatin1String("rs:name"), field.name);
        } catch (const UnwritableCharacter& unwritable) {
            throw Error(QStringLiteral("The name of field %1 holds the character %2 at character "
                                       "%3, which an XML document cannot hold; the record set is "
                                       "not written.")
                            .arg(i + 1)
                            .arg(characterName(unwritable.character))
                            .arg(unwritable.at + 1));
        }
        appendNumber(out, QLatin1String("rs:number"), int(i) + 1);
        appendFlag(out, QLatin1String("rs:nullable"), field.attributes & adFldIsNullable);
        appendFlag(out, QLatin1String("rs:writeunknown"), field.attributes & adFldUpdatable);
        appendFlag(out, QLatin1String("rs:keycolumn"), field.attributes & adFldKeyColumn);
        appendFlag(out, QLatin1String("rs:hidden"), field.hidden);
        out += QLatin1String(">\n\t\t\t<s:datatype");
        const detail::xml::TypeNames typeNames = detail::xml::namesOfType(field.type);
        out += QLatin1String(" dt:type='") + QLatin1String(typeNames.type) + QLatin1Char('\'');
        if (typeNames.dbType)
            out +=
                QLatin1String(" rs:dbtype='") + QLatin1String(typeNames.dbType) + QLatin1Char('\'');
        appendNumber(out, QLatin1String("dt:maxLength"), field.definedSize);
        appendNumber(out, QLatin1String("rs:precision"), field.precision);
        appendNumber(out, QLatin1String("rs:scale"), field.numericScale);
        appendFlag(out, QLatin1String("rs:fixedlength"), field.attributes & adFldFixed);
        appendFlag(out, QLatin1String("rs:long"), field.attributes & adFldLong);
        if (!(field.attributes & adFldMayBeNull))
            out += QLatin1String(" rs:maybenull='false'");
        out += QLatin1String("/>\n\t\t</s:AttributeType>\n");
    }
    out += QLatin1String("\t\t<s:extends type='rs:rowbase'/>\n"
                         "\t</s:ElementType>\n"
                         "</s:Schema>\n");
}

// The rows as they are written: UTF-16 straight into the buffer of the result, which grows by
// doubling. Each piece first asks for the most room it can take, then writes through a raw
// pointer, so that no value goes through a QString of its own.
class RowsOutput {
public:
    /// Starts with `head` (the root and the schema) and room for `expected` characters in all.
    RowsOutput(const QString& head, qsizetype expected) {
        m_text.resize(std::max(expected, head.size()));
        m_data = reinterpret_cast<char16_t*>(m_text.data());
        std::copy_n(reinterpret_cast<const char16_t*>(head.constData()), head.size(), m_data);
        m_size = head.size();
    }

    /// Where `count` more characters go; commit() then says how far they went.
    char16_t* room(qsizetype count) {
        if (m_size + count > m_text.size()) {
            m_text.resize(std::max(m_text.size() * 2, m_size + count));
            m_data = reinterpret_cast<char16_t*>(m_text.data());
        }
        return m_data + m_size;
    }
    void commit(const char16_t* end) { m_size = end - m_data; }

    /// The text written, which the output no longer holds.
    QString take() {
        m_text.resize(m_size);
        return std::move(m_text);
    }

private:
    QString m_text; // its size is the room so far; m_size of it is written
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
};

// The most characters a value of `column` in `row` takes once written: numbers and dates have
// a bound of their own (an int written in full takes 11, so a date 35 and a time 47); an
// escaped text character takes at most 8 ("&#xFFFD;").
qsizetype roomFor(const Column& column, size_t row) {
    switch (column.kind) {
    case ValueKind::Integer:
    case ValueKind::Unsigned:
        return 20;
    case ValueKind::Boolean:
        return 5;
    case ValueKind::Real:
        return 32;
    case ValueKind::Decimal:
        return Decimal::maxTextSize;
    case ValueKind::Date:
        return 35;
    case ValueKind::Time:
        return 47;
    case ValueKind::DateTime:
        return 35 + 1 + 47;
    case ValueKind::Binary:
        return 2 * column.binaries[row].size();
    case ValueKind::Text:
        return 8 * column.texts[row].size();
    }
    return 0;
}

char16_t* writeValue(char16_t* out, const Column& column, size_t row) {
    switch (column.kind) {
    case ValueKind::Integer:
        return writeInteger(out, column.integers[row]);
    case ValueKind::Boolean:
        return writeAscii(out, column.integers[row] ? "true" : "false");
    case ValueKind::Unsigned:
        return writeUnsigned(out, quint64(column.integers[row]));
    case ValueKind::Real:
        return writeReal(out, column.reals[row]);
    case ValueKind::Decimal:
        return writeExact(out, column.decimals[row]);
    case ValueKind::DateTime:
        return writeDateTime(out, column.integers[row]);
    case ValueKind::Date:
        return writeDate(out, column.integers[row]);
    case ValueKind::Time:
        return writeTime(out, column.integers[row]);
    case ValueKind::Binary:
        return writeHex(out, column.binaries[row]);
    case ValueKind::Text:
        return writeEscaped(out, column.texts[row]);
    }
    return out;
}

} // namespace

QString RecordsetToXml(const Recordset& recordset) {
    const RecordStorage& storage = detail::RecordsetAccess::storage(recordset);
    const std::vector<int> rows = detail::RecordsetAccess::visibleRows(recordset);
    const QList<FieldInfo>& fields = storage.fields();
    const QStringList names = attributeNames(fields);

    QString head;
    head += QLatin1String("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                          "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                          "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                          "\txmlns:z='#RowsetSchema'>\n");
    appendSchema(head, fields, names);
    head += QLatin1String("<rs:data>\n");

    // " name='" of each field, written before each of its values.
    std::vector<std::u16string> openings;
    std::vector<const Column*> columns;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        openings.push_back(u" " + names[i].toStdU16String() + u"='");
        columns.push_back(&storage.column(int(i)));
    }

    constexpr std::string_view rowStart = "\t<z:row";
    constexpr std::string_view rowEnd = "/>\n";
    constexpr std::string_view documentEnd = "</rs:data>\n</xml>\n";
    RowsOutput output(head, head.size() + qsizetype(documentEnd.size()) +
                                qsizetype(rows.size()) * (10 + fields.size() * 24));
    size_t written = 0; // rows
    size_t field = 0;
    try {
        for (; written < rows.size(); ++written) {
            const size_t r = size_t(rows[written]);
            output.commit(writeAscii(output.room(qsizetype(rowStart.size())), rowStart));
            for (field = 0; field < columns.size(); ++field) {
                const Column& column = *columns[field];
                if (column.nulls[r])
                    continue;
                const std::u16string& opening = openings[field];
                char16_t* out = output.room(qsizetype(opening.size()) + roomFor(column, r) + 1);
                out = std::copy(opening.begin(), opening.end(), out);
                out = writeValue(out, column, r);
                *out++ = u'\'';
                output.commit(out);
            }
            output.commit(writeAscii(output.room(qsizetype(rowEnd.size())), rowEnd));
        }
    } catch (const UnwritableCharacter& unwritable) {
        throw Error(QStringLiteral("Row %1, field '%2': the text holds the character %3 at "
                                   "character %4, which an XML document cannot hold; the record "
                                   "set is not written.")
                        .arg(written + 1)
                        .arg(fields[qsizetype(field)].name, characterName(unwritable.character))
                        .arg(unwritable.at + 1));
    }
    output.commit(writeAscii(output.room(qsizetype(documentEnd.size())), documentEnd));
    return output.take();
}

} // namespace ado
