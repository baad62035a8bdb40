// XmlToRecordset and XmlBytesToRecordset: the document's UTF-8 is checked, pugixml parses it in
// place, then the schema is read into fields and each row's attributes straight into the
// storage's columns; a long list is read in pieces on several threads (AdoXmlPieces.h), its
// bytes let go as soon as its rows are read.

#include "data/AdoXml.h"
#include "data/AdoXmlFormat.h"
#include "data/AdoXmlPieces.h"
#include "data/ParallelRanges.h"
#include "data/ParsedTexts.h"
#include "data/RecordsetView.h"
#include "data/TextCodes.h"
#include "data/XmlText.h"
#include "sys/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ado {

namespace {

using detail::RecordStorage;
using detail::ValueKind;

constexpr qsizetype maximumDocumentBytes = qsizetype(256) * 1024 * 1024;

// The parse options of every document read here. parse_doctype keeps a DOCTYPE as a node, so
// that it can be refused; pugixml never expands entities beyond XML's own five and character
// references.
constexpr unsigned parseOptions = pugi::parse_default | pugi::parse_doctype;

[[noreturn]] void refuse(const QString& reason) {
    throw Error(reason);
}

QString quoted(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    return QLatin1Char('\'') + shown + QLatin1Char('\'');
}

// Prefix-to-URI bindings in scope while walking down the document.
class Namespaces {
public:
    void enter(pugi::xml_node node) {
        m_marks.push_back(m_bindings.size());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (name == "xmlns")
                m_bindings.emplace_back(std::string_view(), a.value());
            else if (name.substr(0, 6) == "xmlns:")
                m_bindings.emplace_back(name.substr(6), a.value());
        }
    }
    void leave() {
        m_bindings.resize(m_marks.back());
        m_marks.pop_back();
    }

    bool isElement(pugi::xml_node node, std::string_view uri, std::string_view localName) const {
        if (node.type() != pugi::node_element)
            return false;
        const auto [prefix, local] = split(node.name());
        return local == localName && resolve(prefix, true) == uri;
    }

    /// The attribute of `node` in namespace `uri` (empty: no namespace) named `localName`.
    pugi::xml_attribute attribute(pugi::xml_node node, std::string_view uri,
                                  std::string_view localName) const {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const auto [prefix, local] = split(a.name());
            if (local == localName && prefix != "xmlns" && resolve(prefix, false) == uri)
                return a;
        }
        return {};
    }

    std::string_view elementUri(pugi::xml_node node) const { return elementUri(node.name()); }
    /// The namespace of an element named `name` (with its prefix).
    std::string_view elementUri(std::string_view name) const {
        return resolve(split(name).first, true);
    }
    static std::string_view localName(pugi::xml_node node) { return localName(node.name()); }
    static std::string_view localName(std::string_view name) { return split(name).second; }

private:
    static std::pair<std::string_view, std::string_view> split(std::string_view name) {
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos)
            return {std::string_view(), name};
        return {name.substr(0, colon), name.substr(colon + 1)};
    }

    // Unprefixed attributes are in no namespace; unprefixed elements in the default one.
    std::string_view resolve(std::string_view prefix, bool element) const {
        if (prefix.empty() && !element)
            return {};
        if (prefix == "xml")
            return "http://www.w3.org/XML/1998/namespace";
        for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
            if (it->first == prefix)
                return it->second;
        }
        if (prefix.empty())
            return {};
        refuse(QStringLiteral("The prefix %1 is used but never declared.").arg(quoted(prefix)));
    }

    std::vector<std::pair<std::string_view, std::string_view>> m_bindings;
    std::vector<size_t> m_marks;
};

struct ColumnDeclaration {
    FieldInfo field;
    std::string_view xmlName;
    int number = 0; // rs:number; 0 when absent
};

// What every row of the data section is read against. Read-only while rows are read, so that
// ranges of rows can be read at the same time.
struct RowFormat {
    const std::vector<std::string_view>& xmlNames; // by column
    std::vector<detail::KnownName> knownNames;     // by column
    std::unordered_map<std::string_view, int> columnByName;
    RecordStorage& storage;
    detail::ParsedTexts document; // the whole document's, when it is read whole
};

// Reads rows into blocks of columns: a range of a document's rows, or a chunk's rows. Each
// thread has one of its own; they share nothing but the format and the document, which they
// only read.
class RowReader final : public detail::BlockReader {
public:
    explicit RowReader(const RowFormat& format) : m_format(format) {
        const size_t columns = format.xmlNames.size();
        m_seenInRow.assign(columns, -1);
        m_followers.assign(columns + 1, -1);
        m_textCodes.resize(columns);
        for (size_t i = 0; i < columns; ++i) {
            if (format.storage.column(int(i)).kind == ValueKind::Text &&
                format.storage.fields()[qsizetype(i)].type != adGUID) // GUIDs never repeat
                m_textCodes[i].emplace();
        }
    }

    /// Reads `nodes[begin, end)`, numbered from `firstRow` on, into a block of columns of their
    /// own; throws Error for the first that does not read.
    std::vector<detail::Column> readRange(const std::vector<pugi::xml_node>& nodes, size_t begin,
                                          size_t end, int firstRow) {
        m_parsed = m_format.document;
        std::vector<detail::Column> block = emptyBlock();
        resizeBlock(block, end - begin);
        for (size_t i = begin; i < end; ++i)
            readRow(nodes[i], firstRow + int(i - begin), block, i - begin);
        return block;
    }

    void read(const std::vector<pugi::xml_node>& nodes, int firstRow,
              const detail::ParsedTexts& parsed, std::vector<detail::Column>& block,
              size_t& rows) override {
        m_parsed = parsed;
        if (block.empty())
            block = emptyBlock();
        if (rowsOf(block) < rows + nodes.size())
            resizeBlock(block, rows + nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            readRow(nodes[i], firstRow + int(i), block, rows + i);
        rows += nodes.size();
    }

    bool read(detail::RowScanner& scanner, int firstRow, const detail::ParsedTexts& parsed,
              size_t bytesAfter, std::vector<detail::Column>& block, size_t& rows) override {
        m_parsed = parsed;
        if (block.empty())
            block = emptyBlock();
        const size_t before = rows;
        size_t room = rowsOf(block);
        while (true) {
            switch (scanner.next(m_scanned)) {
            case detail::RowScanner::Step::Row:
                break;
            case detail::RowScanner::Step::End:
                return true;
            case detail::RowScanner::Step::NotPlain:
                m_seenInRow.assign(m_seenInRow.size(), -1); // the rows are read again
                resizeBlock(block, before);                 // and Null until then
                rows = before;
                return false;
            }
            if (rows == room) {
                room = rows + moreRowsToHold(scanner, rows - before, bytesAfter);
                resizeBlock(block, room);
            }
            int column = -1;
            const int row = firstRow + int(rows - before);
            for (const detail::ScannedAttribute& attribute : m_scanned)
                column = readAttribute(attribute.name, attribute.value, column, row, block, rows);
            ++rows;
        }
    }

private:
    // A block of no rows, whose texts the text columns' codes name from now on.
    std::vector<detail::Column> emptyBlock() {
        const RecordStorage& storage = m_format.storage;
        std::vector<detail::Column> block(size_t(storage.fieldCount()));
        for (size_t i = 0; i < block.size(); ++i) {
            block[i].kind = storage.column(int(i)).kind;
            if (m_textCodes[i])
                m_textCodes[i]->startBlock(block[i].texts);
        }
        return block;
    }

    // The rows more a block is made to hold once `rows` of a chunk are scanned: as many as the
    // rest of the chunk and the `bytesAfter` bytes that are to follow it in the block hold at
    // the length of the rows so far, and a sixteenth more, so that a block is made once or
    // twice and never grown row by row (each growth copies it whole, and makes its new rows
    // Null).
    static size_t moreRowsToHold(const detail::RowScanner& scanner, size_t rows,
                                 size_t bytesAfter) {
        const size_t scanned = std::max<size_t>(1, scanner.bytesScanned());
        const size_t more = (scanner.bytesLeft() + bytesAfter) * rows / scanned;
        return more + more / 16 + 16;
    }

    static size_t rowsOf(const std::vector<detail::Column>& block) {
        return block.empty() ? 0 : block.front().nulls.size();
    }

    static void resizeBlock(std::vector<detail::Column>& block, size_t rows) {
        for (detail::Column& column : block)
            column.resize(rows);
    }

    // The column of the attribute named `name`, which follows an attribute of the column
    // `previous` (-1: it is the row's first); -1 for a name the schema does not declare.
    int columnOf(const char* name, int previous) {
        // Rows list their attributes in the schema's order, leaving out Nulls: the next column
        // is tried first, then the one that followed `previous` last time (after a Null).
        const int next = previous + 1;
        if (size_t(next) < m_format.knownNames.size() &&
            m_parsed.isName(name, m_format.knownNames[size_t(next)]))
            return next;
        int& followed = m_followers[size_t(next)];
        if (followed >= 0 && m_parsed.isName(name, m_format.knownNames[size_t(followed)]))
            return followed;
        const auto found = m_format.columnByName.find(std::string_view(name));
        const int column = found == m_format.columnByName.end() ? -1 : found->second;
        if (column >= 0)
            followed = column;
        return column;
    }

    // Reads row `row` (as numbered for messages) into row `at` of `columns`.
    void readRow(pugi::xml_node node, int row, std::vector<detail::Column>& columns, size_t at) {
        if (node.first_child())
            refuse(QStringLiteral("Row %1 holds content; rows carry their values in "
                                  "attributes only.")
                       .arg(row + 1));
        int column = -1;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* value = a.value();
            column = readAttribute(a.name(), std::string_view(value, m_parsed.length(value)),
                                   column, row, columns, at);
        }
    }

    // Reads the attribute `name` (zero-terminated) of row `row` (as numbered for messages),
    // whose value is `text`, into row `at` of its column in `columns`, and answers that
    // column. `previous` is the column of the row's attribute before it (-1: it is the row's
    // first). Throws Error for a name the schema does not declare, a column the row gives
    // twice, or a text that is no value of the column's type.
    int readAttribute(const char* name, std::string_view text, int previous, int row,
                      std::vector<detail::Column>& columns, size_t at) {
        const int column = columnOf(name, previous);
        if (column < 0)
            refuse(QStringLiteral("Row %1 has the attribute %2, which the schema does not "
                                  "declare.")
                       .arg(row + 1)
                       .arg(quoted(name)));
        if (m_seenInRow[size_t(column)] == row)
            refuse(
                QStringLiteral("Row %1 gives the column %2 twice.").arg(row + 1).arg(quoted(name)));
        m_seenInRow[size_t(column)] = row;
        detail::Column& target = columns[size_t(column)];
        if (!store(target, m_format.storage.fields()[column].type, at, text,
                   m_textCodes[size_t(column)]))
            refuse(QStringLiteral("Row %1, column %2: %3 is not a value of the column's type "
                                  "(%4).")
                       .arg(row + 1)
                       .arg(quoted(name), quoted(text), expectation(target.kind)));
        return column;
    }

    static QString expectation(ValueKind kind) {
        switch (kind) {
        case ValueKind::Integer:
            return QStringLiteral("a whole number in range");
        case ValueKind::Unsigned:
            return QStringLiteral("a whole number from 0 to 18446744073709551615");
        case ValueKind::Real:
            return QStringLiteral("a number");
        case ValueKind::Decimal:
            return QStringLiteral("a number of at most %1 digits").arg(Decimal::maxDigits);
        case ValueKind::Boolean:
            return QStringLiteral("true or false");
        case ValueKind::DateTime:
            return QStringLiteral("a date and time");
        case ValueKind::Date:
            return QStringLiteral("a date");
        case ValueKind::Time:
            return QStringLiteral("a time of day");
        case ValueKind::Binary:
            return QStringLiteral("hexadecimal bytes");
        case ValueKind::Text:
            break;
        }
        return QStringLiteral("a GUID");
    }

    // Writes the value of `text` into row `row` of `column`; false when it is none.
    // `codes`, when there, gives the codes of a text column's texts.
    static bool store(detail::Column& column, DataTypeEnum type, size_t r, std::string_view text,
                      std::optional<detail::TextCodes>& codes) {
        switch (column.kind) {
        case ValueKind::Text:
            column.texts.setCode(r, codes ? codes->code(text)
                                          : column.texts.addText(vcl::textOfUtf8(text)));
            column.nulls[r] = 0;
            return type != adGUID || detail::isGuidText(column.texts[r]);
        case ValueKind::Binary:
            column.nulls[r] = 0;
            return detail::parseHex(text, column.binaries[r]);
        default:
            break;
        }
        bool ok = false;
        qint64 integer = 0;
        switch (column.kind) {
        case ValueKind::Integer: {
            const detail::IntegerRange range = detail::integerRange(type);
            ok =
                detail::parseInteger(text, integer) && integer >= range.min && integer <= range.max;
            break;
        }
        case ValueKind::Unsigned: {
            quint64 value = 0;
            ok = detail::parseUnsigned(text, value);
            integer = qint64(value);
            break;
        }
        case ValueKind::Real:
            ok = detail::parseReal(text, column.reals[r]);
            break;
        case ValueKind::Decimal:
            ok = detail::parseDecimal(text, column.decimals[r]);
            break;
        case ValueKind::Boolean: {
            bool value = false;
            ok = detail::parseBoolean(text, value);
            integer = value ? 1 : 0;
            break;
        }
        case ValueKind::DateTime:
            ok = detail::parseDateTime(text, integer);
            break;
        case ValueKind::Date:
            ok = detail::parseDate(text, integer);
            break;
        case ValueKind::Time:
            ok = detail::parseTime(text, integer);
            break;
        default:
            break;
        }
        if (!ok)
            return detail::isBlank(text); // no number, date or Boolean is blank: the row stays Null
        if (detail::isIntegerHeld(column.kind))
            column.integers[r] = integer;
        column.nulls[r] = 0;
        return true;
    }

    const RowFormat& m_format;
    // By column + 1: the column that followed it the last time the next one did not (at 0: the
    // one that began a row).
    std::vector<int> m_followers;
    std::vector<int> m_seenInRow; // by column: the last row that gave it
    std::vector<std::optional<detail::TextCodes>> m_textCodes; // by column; for text columns
    std::vector<detail::ScannedAttribute> m_scanned;           // the row being scanned
    detail::ParsedTexts m_parsed; // where the names and values of the rows being read lie
};

// Rows are read in ranges of 4096, each into a block of its own, by this thread and, for a long
// list, by idle threads of the global pool; the first fault in document order is the one
// refused, whichever thread meets it. The blocks are then appended to the storage.
void readRows(const RowFormat& format, const std::vector<pugi::xml_node>& rows,
              RecordStorage& storage) {
    constexpr size_t rowsPerRange = 4096;
    const size_t count = rows.size();
    const size_t ranges = (count + rowsPerRange - 1) / rowsPerRange;
    std::vector<std::vector<detail::Column>> blocks(ranges);
    detail::forEachRange(int(ranges), [&]() -> detail::RangeWork {
        // One reader per thread, so that its texts are made once.
        return [&, reader = std::make_shared<RowReader>(format)](int range) {
            const size_t begin = size_t(range) * rowsPerRange;
            blocks[size_t(range)] =
                reader->readRange(rows, begin, std::min(count, begin + rowsPerRange), int(begin));
        };
    });
    storage.appendBlocks(blocks);
}

class Reader {
public:
    /// A reader of a whole document, or, with `pieces`, of their skeleton, whose rows are read
    /// from their chunks.
    explicit Reader(detail::PiecesOfText* pieces) : m_pieces(pieces) {}
    /// A reader of a whole document parsed in `parsed`.
    explicit Reader(const detail::ParsedTexts& parsed) : m_pieces(nullptr), m_document(parsed) {}

    RecordsetPtr read(pugi::xml_document& document) {
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_doctype)
                refuse(QStringLiteral("The document has a DOCTYPE, which a record set never "
                                      "has; it is not read."));
        }
        const pugi::xml_node root = document.document_element();
        if (!root)
            refuse(QStringLiteral("The document has no root element."));
        m_namespaces.enter(root);
        if (Namespaces::localName(root) != "xml")
            refuse(QStringLiteral("The root element is <%1>, not <xml>: this is no saved record "
                                  "set.")
                       .arg(QString::fromUtf8(root.name())));
        if (const std::string_view uri = m_namespaces.elementUri(root); !uri.empty())
            refuse(QStringLiteral("The root element <%1> is in the namespace %2; the root <xml> "
                                  "of a saved record set is in no namespace.")
                       .arg(QString::fromUtf8(root.name()), quoted(uri)));

        pugi::xml_node schema, data;
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            // The schema and data elements may declare their own prefixes.
            m_namespaces.enter(child);
            const bool isSchema =
                m_namespaces.isElement(child, detail::xml::schemaNamespace, "Schema");
            const bool isData = m_namespaces.isElement(child, detail::xml::rowsetNamespace, "data");
            m_namespaces.leave();
            if (isSchema && !schema)
                schema = child;
            else if (isData && !data)
                data = child;
            else
                refuse(unexpected(child, "the root"));
        }
        if (!schema)
            refuse(QStringLiteral("The document has no schema (s:Schema): this is no saved "
                                  "record set."));
        if (!data)
            refuse(QStringLiteral("The document has no data section (rs:data)."));

        m_namespaces.enter(schema);
        auto storage = std::make_shared<RecordStorage>(readSchema(schema));
        m_namespaces.leave();

        m_namespaces.enter(data);
        readData(data, *storage);
        m_namespaces.leave();
        m_namespaces.leave();
        return detail::RecordsetAccess::create(std::move(storage));
    }

private:
    static QString unexpected(pugi::xml_node node, const char* where) {
        if (node.type() == pugi::node_element)
            return QStringLiteral("The element <%1> is not expected in %2.")
                .arg(QString::fromUtf8(node.name()), QLatin1String(where));
        return QStringLiteral("Text is not expected in %1.").arg(QLatin1String(where));
    }

    // ---- schema ----

    QList<FieldInfo> readSchema(pugi::xml_node schema) {
        const pugi::xml_attribute id = schema.attribute("id");
        m_rowUri = id ? QByteArray("#") + id.value() : QByteArray();
        pugi::xml_node elementType;
        for (pugi::xml_node child = schema.first_child(); child; child = child.next_sibling()) {
            if (!m_namespaces.isElement(child, detail::xml::schemaNamespace, "ElementType"))
                refuse(unexpected(child, "the schema"));
            if (elementType)
                refuse(QStringLiteral("The schema declares more than one kind of row; nested "
                                      "record sets are not read."));
            elementType = child;
        }
        if (!elementType)
            refuse(QStringLiteral("The schema declares no row (s:ElementType)."));
        m_rowName = elementType.attribute("name").value();
        if (m_rowName.empty())
            refuse(QStringLiteral("The schema's s:ElementType has no name."));

        m_namespaces.enter(elementType);
        std::vector<ColumnDeclaration> columns;
        for (pugi::xml_node child = elementType.first_child(); child;
             child = child.next_sibling()) {
            if (m_namespaces.isElement(child, detail::xml::schemaNamespace, "AttributeType"))
                columns.push_back(readColumn(child));
            else if (!m_namespaces.isElement(child, detail::xml::schemaNamespace, "extends"))
                refuse(unexpected(child, "s:ElementType"));
        }
        m_namespaces.leave();
        if (columns.empty())
            refuse(QStringLiteral("The schema declares no columns."));
        orderByNumber(columns);

        QList<FieldInfo> fields;
        for (ColumnDeclaration& column : columns) {
            for (const std::string_view seen : m_xmlNames) {
                if (seen == column.xmlName)
                    refuse(QStringLiteral("The schema declares the column %1 twice.")
                               .arg(quoted(column.xmlName)));
            }
            m_xmlNames.push_back(column.xmlName);
            fields.push_back(std::move(column.field));
        }
        return fields;
    }

    // rs:number orders the columns when every column has a distinct one.
    static void orderByNumber(std::vector<ColumnDeclaration>& columns) {
        std::vector<bool> taken(columns.size() + 1, false);
        for (const ColumnDeclaration& column : columns) {
            if (column.number <= 0 || size_t(column.number) > columns.size() ||
                taken[size_t(column.number)])
                return;
            taken[size_t(column.number)] = true;
        }
        std::stable_sort(columns.begin(), columns.end(),
                         [](const auto& a, const auto& b) { return a.number < b.number; });
    }

    ColumnDeclaration readColumn(pugi::xml_node attributeType) {
        m_namespaces.enter(attributeType);
        ColumnDeclaration column;
        column.xmlName = attributeType.attribute("name").value();
        if (column.xmlName.empty())
            refuse(QStringLiteral("A column of the schema (s:AttributeType) has no name."));
        const QString shownName = quoted(column.xmlName);

        pugi::xml_node datatype;
        for (pugi::xml_node child = attributeType.first_child(); child;
             child = child.next_sibling()) {
            if (!m_namespaces.isElement(child, detail::xml::schemaNamespace, "datatype") ||
                datatype)
                refuse(unexpected(child, "s:AttributeType"));
            datatype = child;
        }
        if (datatype)
            m_namespaces.enter(datatype);

        // A property may sit on s:datatype or on s:AttributeType; s:datatype's wins.
        auto property = [&](std::string_view uri, std::string_view name) -> pugi::xml_attribute {
            if (datatype) {
                if (pugi::xml_attribute a = m_namespaces.attribute(datatype, uri, name))
                    return a;
            }
            return m_namespaces.attribute(attributeType, uri, name);
        };
        auto flag = [&](std::string_view name, bool absent) {
            const pugi::xml_attribute a = property(detail::xml::rowsetNamespace, name);
            if (!a)
                return absent;
            bool value = false;
            if (!detail::parseBoolean(a.value(), value))
                refuse(QStringLiteral("The column %1 has rs:%2=%3, which is not true or false.")
                           .arg(shownName, QLatin1String(name.data(), qsizetype(name.size())),
                                quoted(a.value())));
            return value;
        };
        auto number = [&](std::string_view uri, std::string_view name) {
            const pugi::xml_attribute a = property(uri, name);
            if (!a)
                return 0;
            qint64 value = 0;
            if (!detail::parseInteger(a.value(), value) || value < 0 ||
                value > std::numeric_limits<int>::max())
                refuse(QStringLiteral("The column %1 has %2=%3, which is not a size.")
                           .arg(shownName, QString::fromUtf8(a.name()), quoted(a.value())));
            return int(value);
        };

        const pugi::xml_attribute name =
            m_namespaces.attribute(attributeType, detail::xml::rowsetNamespace, "name");
        column.field.name =
            vcl::textOfUtf8(name ? name.value() : attributeType.attribute("name").value());
        column.number = number(detail::xml::rowsetNamespace, "number");
        const pugi::xml_attribute type = property(detail::xml::datatypeNamespace, "type");
        const std::string_view typeName = type ? type.value() : "string"; // XDR's default
        const pugi::xml_attribute dbType = property(detail::xml::rowsetNamespace, "dbtype");
        const bool fixed = flag("fixedlength", false);
        const bool isLong = flag("long", false);
        const std::optional<DataTypeEnum> dataType =
            detail::xml::typeFromNames(typeName, dbType ? dbType.value() : "", fixed, isLong);
        if (!dataType)
            refuse(QStringLiteral("The column %1 has the type %2%3, which is not known.")
                       .arg(shownName, quoted(typeName),
                            dbType ? QStringLiteral(" (rs:dbtype %1)").arg(quoted(dbType.value()))
                                   : QString()));
        column.field.type = *dataType;
        column.field.definedSize = number(detail::xml::datatypeNamespace, "maxLength");
        column.field.precision = number(detail::xml::rowsetNamespace, "precision");
        column.field.numericScale = number(detail::xml::rowsetNamespace, "scale");
        column.field.hidden = flag("hidden", false);
        int attributes = 0;
        if (fixed)
            attributes |= adFldFixed;
        if (isLong)
            attributes |= adFldLong;
        if (flag("maybenull", true))
            attributes |= adFldMayBeNull;
        if (flag("nullable", false))
            attributes |= adFldIsNullable;
        if (flag("keycolumn", false))
            attributes |= adFldKeyColumn;
        if (flag("writeunknown", false) || flag("write", false))
            attributes |= adFldUpdatable;
        column.field.attributes = attributes;

        if (datatype)
            m_namespaces.leave();
        m_namespaces.leave();
        return column;
    }

    // ---- data ----

    bool isRow(pugi::xml_node node) const {
        return node.type() == pugi::node_element && isRowName(node.name());
    }

    // Whether an element named `name` (with its prefix) is a row where the data section's
    // namespaces are in scope.
    bool isRowName(std::string_view name) const {
        if (Namespaces::localName(name) != m_rowName)
            return false;
        return m_rowUri.isEmpty() || m_namespaces.elementUri(name) == m_rowUri.constData();
    }

    void readData(pugi::xml_node data, RecordStorage& storage) {
        RowFormat format{m_xmlNames, {}, {}, storage, m_document};
        format.columnByName.reserve(m_xmlNames.size());
        for (size_t i = 0; i < m_xmlNames.size(); ++i) {
            format.knownNames.emplace_back(m_xmlNames[i]);
            format.columnByName.emplace(m_xmlNames[i], int(i));
        }

        if (m_pieces) {
            readChunks(data, format, storage);
            return;
        }
        std::vector<pugi::xml_node> rows;
        const QString fault = collectRows(data, rows);
        readRows(format, rows, storage);
        if (!fault.isEmpty())
            refuse(fault);
    }

    // Reads the rows from the chunks of the pieces (detail::readChunks), after checking that the
    // cut was at this data element's own tags, with nothing left between.
    void readChunks(pugi::xml_node data, const RowFormat& format, RecordStorage& storage) {
        if (data.offset_debug() != m_pieces->dataNameAt || data.first_child())
            refuse(QStringLiteral("The data section was not cut out."));
        detail::readChunks(
            *m_pieces, parseOptions, [this](std::string_view name) { return isRowName(name); },
            [&]() -> std::unique_ptr<detail::BlockReader> {
                return std::make_unique<RowReader>(format);
            },
            storage);
    }

    // Puts the rows of the data section into `rows`, in document order, up to the first child
    // that is none; answers why that child is refused (empty when there is none). A fault of a
    // row before it is reported first, as the first fault in the document.
    QString collectRows(pugi::xml_node data, std::vector<pugi::xml_node>& rows) {
        try {
            for (pugi::xml_node child = data.first_child(); child; child = child.next_sibling()) {
                if (isRow(child)) {
                    rows.push_back(child);
                } else if (m_namespaces.isElement(child, detail::xml::rowsetNamespace, "insert")) {
                    m_namespaces.enter(child);
                    for (pugi::xml_node row = child.first_child(); row; row = row.next_sibling()) {
                        if (!isRow(row))
                            return unexpected(row, "rs:insert");
                        rows.push_back(row);
                    }
                    m_namespaces.leave();
                } else if (m_namespaces.isElement(child, detail::xml::rowsetNamespace, "update") ||
                           m_namespaces.isElement(child, detail::xml::rowsetNamespace, "delete")) {
                    return QStringLiteral("The record set holds changes that were never sent "
                                          "(%1); such a record set is not read.")
                        .arg(QString::fromUtf8(child.name()));
                } else {
                    return unexpected(child, "rs:data");
                }
            }
        } catch (const Error& refusal) { // a prefix that is never declared
            return QString::fromUtf8(refusal.what());
        }
        return {};
    }

    detail::PiecesOfText* m_pieces;
    detail::ParsedTexts m_document;
    Namespaces m_namespaces;
    QByteArray m_rowUri;
    std::string_view m_rowName;
    std::vector<std::string_view> m_xmlNames; // by column
};

// The record set of a long list read from its pieces; null when the pieces do not read, for
// the text to be read whole (which then gives whatever answer it gives).
RecordsetPtr readInPieces(detail::PiecesOfText& pieces) {
    pugi::xml_document skeleton;
    if (!skeleton.load_buffer_inplace(pieces.skeleton.data(), size_t(pieces.skeleton.size()),
                                      parseOptions, pugi::encoding_utf8))
        return nullptr;
    try {
        Reader reader(&pieces);
        return reader.read(skeleton);
    } catch (const Error&) {
        return nullptr;
    }
}

RecordsetPtr readWhole(QByteArray& utf8) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        utf8.data(), size_t(utf8.size()), parseOptions, pugi::encoding_utf8);
    if (!parsed)
        refuse(QStringLiteral("The text is not well-formed XML: %1 (at byte %2).")
                   .arg(QLatin1String(parsed.description()))
                   .arg(qlonglong(parsed.offset)));
    Reader reader(detail::ParsedTexts(utf8.constData(), size_t(utf8.size())));
    return reader.read(document);
}

// After reading a long text, the memory its pieces, documents and bytes took lies free in the
// C library's heaps, from which it rarely returns on its own: it is given back, so that one
// large load does not leave the process that much larger for good.
void giveBackFreedMemory(qsizetype textBytes) {
#if defined(__GLIBC__)
    constexpr qsizetype largeText = qsizetype(64) * 1024 * 1024;
    if (textBytes >= largeText)
        malloc_trim(0);
#else
    (void)textBytes;
#endif
}

// A long list's chunks are about this far apart.
constexpr size_t bytesPerChunk = size_t(1) << 20;

// The record set of the UTF-8 text `utf8`, which goes as soon as it is no longer needed; a text
// of twice `chunkBytes` or more is read in pieces of about that size when it can be. Unless
// `checked`, the text is checked (checkUtf8) first: a long list's chunks while they are copied
// for reading, any other text before it is parsed.
RecordsetPtr readUtf8(QByteArray utf8, size_t chunkBytes, bool checked) {
    if (utf8.size() > maximumDocumentBytes)
        refuse(QStringLiteral("The document is larger than 256 MiB."));
    const qsizetype textBytes = utf8.size();
    RecordsetPtr records;
    if (std::optional<detail::PiecesOfText> pieces = detail::cutAtRows(utf8, chunkBytes)) {
        pieces->textChecked = checked;
        records = readInPieces(*pieces);
        checked = pieces->textChecked;
    }
    if (!records) {
        if (!checked)
            detail::checkUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        records = readWhole(utf8);
    }
    utf8 = QByteArray();
    giveBackFreedMemory(textBytes);
    return records;
}

template <typename Read> RecordsetPtr answer(QString* error, Read read) {
    try {
        RecordsetPtr records = read();
        if (error)
            error->clear();
        return records;
    } catch (const Error& refusal) {
        if (error)
            *error = QString::fromUtf8(refusal.what());
        return nullptr;
    }
}

} // namespace

RecordsetPtr XmlToRecordset(const QString& xml, QString* error) {
    return answer(error, [&] {
        if (xml.size() > maximumDocumentBytes)
            refuse(QStringLiteral("The document is larger than 256 MiB."));
        if (QStringView(xml).trimmed().isEmpty()) // a QString with blanks at an end would be copied
            refuse(QStringLiteral("The text is empty: there is no record set in it."));
        return readUtf8(detail::checkedUtf8(xml), bytesPerChunk, true);
    });
}

RecordsetPtr XmlBytesToRecordset(QByteArray utf8, QString* error) {
    return detail::xmlBytesToRecordsetInPieces(std::move(utf8), bytesPerChunk, error);
}

namespace detail {

RecordsetPtr xmlBytesToRecordsetInPieces(QByteArray utf8, size_t bytesPerChunk, QString* error) {
    return answer(error, [&] {
        if (utf8.size() > maximumDocumentBytes)
            refuse(QStringLiteral("The document is larger than 256 MiB."));
        if (detail::isBlank(std::string_view(utf8.constData(), size_t(utf8.size()))))
            refuse(QStringLiteral("The text is empty: there is no record set in it."));
        return readUtf8(std::move(utf8), bytesPerChunk, false);
    });
}

} // namespace detail

} // namespace ado
