// RecordsetToXml: the schema from the fields, then one z:row per visible row with an attribute
// per non-Null value.

#include "data/AdoXml.h"
#include "data/AdoXmlFormat.h"
#include "data/RecordsetView.h"

#include <QSet>

namespace ado {

namespace {

using detail::Column;
using detail::RecordStorage;
using detail::ValueKind;

// Attribute text in single quotes. Tabs and line breaks become references so that attribute
// normalisation keeps them; U+FFFD and unpaired surrogates become &#xFFFD;, since a reader
// takes a bare U+FFFD for damaged input; other control characters become references too.
/// Whether `c` goes into attribute text as it stands.
bool isPlain(char16_t c) {
    return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '\'' &&
           (c < 0xD800 || (c > 0xDFFF && c < 0xFFFD));
}

void appendEscapedChar(QString& out, const QString& text, qsizetype& i) {
    const QChar c = text[i];
    switch (c.unicode()) {
    case '&':
        out += QLatin1String("&amp;");
        return;
    case '<':
        out += QLatin1String("&lt;");
        return;
    case '>':
        out += QLatin1String("&gt;");
        return;
    case '\'':
        out += QLatin1String("&apos;");
        return;
    default:
        break;
    }
    if (c.unicode() < 0x20) {
        out += QStringLiteral("&#x%1;").arg(uint(c.unicode()), 0, 16);
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        out += c;
        out += text[++i];
    } else {
        // U+FFFD to U+FFFF and unpaired surrogates.
        out += QLatin1String("&#xFFFD;");
    }
}

void appendEscaped(QString& out, const QString& text) {
    // Runs of plain characters, nearly every value, go in at once.
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (isPlain(data[i]))
            continue;
        out.append(text.constData() + runStart, i - runStart);
        appendEscapedChar(out, text, i);
        runStart = i + 1;
    }
    out.append(text.constData() + runStart, size - runStart);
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

void appendSchema(QString& out, const QList<FieldInfo>& fields, const QStringList& names) {
    out += QLatin1String("<s:Schema id='RowsetSchema'>\n"
                         "\t<s:ElementType name='row' content='eltOnly'>\n");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = fields[i];
        out += QLatin1String("\t\t<s:AttributeType");
        appendAttribute(out, QLatin1String("name"), names[i]);
        if (names[i] != field.name)
            appendAttribute(out, QLatin1String("rs:name"), field.name);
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

QString valueText(const Column& column, int row) {
    const size_t r = size_t(row);
    switch (column.kind) {
    case ValueKind::Integer:
        return QString::number(column.integers[r]);
    case ValueKind::Boolean:
        return column.integers[r] ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Real:
        return detail::formatReal(column.reals[r]);
    case ValueKind::DateTime:
        return detail::formatDateTime(column.integers[r]);
    case ValueKind::Date:
        return detail::formatDate(column.integers[r]);
    case ValueKind::Time:
        return detail::formatTime(column.integers[r]);
    case ValueKind::Binary:
        return QString::fromLatin1(column.binaries[r].toHex());
    case ValueKind::Text:
        return column.texts[r];
    }
    return {};
}

} // namespace

QString RecordsetToXml(const Recordset& recordset) {
    const RecordStorage& storage = detail::RecordsetAccess::storage(recordset);
    const std::vector<int> rows = detail::RecordsetAccess::visibleRows(recordset);
    const QList<FieldInfo>& fields = storage.fields();
    const QStringList names = attributeNames(fields);

    QString out;
    out.reserve(
        qsizetype(1024 + fields.size() * 200 + qsizetype(rows.size()) * fields.size() * 16));
    out += QLatin1String("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                         "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                         "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                         "\txmlns:z='#RowsetSchema'>\n");
    appendSchema(out, fields, names);
    out += QLatin1String("<rs:data>\n");
    for (const int row : rows) {
        out += QLatin1String("\t<z:row");
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const Column& column = storage.column(int(i));
            if (column.isNull(row))
                continue;
            out += QLatin1Char(' ');
            out += names[i];
            out += QLatin1String("='");
            appendEscaped(out, valueText(column, row));
            out += QLatin1Char('\'');
        }
        out += QLatin1String("/>\n");
    }
    out += QLatin1String("</rs:data>\n</xml>\n");
    return out;
}

} // namespace ado
