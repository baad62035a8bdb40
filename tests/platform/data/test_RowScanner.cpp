// The scan of a long list's plain rows must leave every name and value as pugixml, with the
// reader's parse options, leaves them, and must stop at anything else, so that pugixml parses
// that chunk; a whole document read in small pieces must get the same answer with the scan as
// without it.

#include "ParamName.h"
#include "QtPrinters.h"
#include "data/AdoXml.h"
#include "data/AdoXmlPieces.h"
#include "data/RowScanner.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <ostream>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using ado::detail::RowScanner;
using ado::detail::ScannedAttribute;

using Attributes = std::vector<std::pair<std::string, std::string>>;
using Rows = std::vector<Attributes>;

// The rows taken before the stop are kept even when the scan ends in NotPlain, so a test can check
// how far it came as well as why it stopped.
struct Scan {
    Rows rows;             // the rows scanned
    RowScanner::Step last; // End, or NotPlain where the scan stopped
};

// Scans `text` as a chunk whose rows are <z:row>, to its end or its first text that is not a
// plain row.
Scan scanned(const std::string& text) {
    // The scanner works on a copy, because the caller parses the same `text` with pugixml
    // afterwards and must find it unchanged.
    std::vector<char> buffer(text.begin(), text.end());
    // The zero bytes after the text are room the scanner asks for, not text: the constructor below
    // gets `text.size()` without them. For an empty text the buffer is padding alone, and the scan
    // must answer End at once.
    buffer.resize(text.size() + RowScanner::padding, 0);
    // The row test sees the whole qualified name, so `<z:rows` and `<row` are refused just as
    // `<z:other` is.
    RowScanner scanner(buffer.data(), text.size(),
                       [](std::string_view name) { return name == "z:row"; });
    Scan scan;
    // One vector serves all calls of `next`. After a row with attributes, a bare `<z:row/>` has to
    // come back with none, which the middle row of ManyRowsBlanksBetween checks.
    std::vector<ScannedAttribute> attributes;
    // The step is stored before it is compared, so when the loop ends `last` holds the step that
    // ended it, End or NotPlain, and never Row.
    while ((scan.last = scanner.next(attributes)) == RowScanner::Step::Row) {
        Attributes row;
        // Names and values are copied into strings of their own here, since `buffer` is gone when
        // the function returns and `attributes` is used again for the next row.
        for (const ScannedAttribute& attribute : attributes)
            row.emplace_back(attribute.name, std::string(attribute.value));
        scan.rows.push_back(std::move(row));
    }
    return scan;
}

// The rows pugixml's parse of `text` as a fragment holds, with the reader's parse options.
Rows parsedByPugixml(const std::string& text) {
    // The tree must outlive the loops below, because the names and values pugixml returns are
    // pointers into it; `emplace_back` copies them into strings.
    pugi::xml_document fragment;
    // parse_fragment allows several rows side by side with no single root element, and accepts a
    // text without any element, as in NoRows and BlanksOnly. The encoding is given so that pugixml
    // does not have to detect it from the first bytes.
    const pugi::xml_parse_result parsed = fragment.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype | pugi::parse_fragment,
        pugi::encoding_utf8);
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function. After
    // a failed parse the rows found so far are still returned, and the comparison in the test
    // fails too if they differ.
    EXPECT_TRUE(parsed) << parsed.description();
    Rows rows;
    // With these options the blanks between rows leave no nodes, so every sibling is a row for
    // texts such as those of PlainCase.
    for (pugi::xml_node row = fragment.first_child(); row; row = row.next_sibling()) {
        Attributes attributes;
        // pugixml keeps attributes in the order written and does not drop a repeated name, so
        // `a='1' a='2'` gives two entries and the scan has to give both as well.
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute())
            attributes.emplace_back(a.name(), a.value());
        rows.push_back(std::move(attributes));
    }
    return rows;
}

struct PlainCase {
    std::string name;
    std::string text;
    // Expected names and values, written out after decoding. They are a check apart from pugixml,
    // so an error shared by both readings still shows.
    Rows rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PlainCase& row, std::ostream* out) {
    *out << row.name;
}

class RowScannerPlain : public testing::TestWithParam<PlainCase> {};

// End is checked first because equal rows alone do not prove that the scan took the whole text:
// one that stopped in trailing blanks would have the same rows.
TEST_P(RowScannerPlain, LeavesNamesAndValuesAsPugixmlDoes) {
    const Scan scan = scanned(GetParam().text);
    EXPECT_EQ(scan.last, RowScanner::Step::End);
    EXPECT_EQ(scan.rows, GetParam().rows);
    EXPECT_EQ(scan.rows, parsedByPugixml(GetParam().text));
}

// A raw line break counts as one blank and a raw CR LF pair also as one: `5\n\r6` gives two
// blanks, `6\r\r\n7` two as well, CR and then CR LF. Breaks written as references stay as they
// are. The long names and values put the deciding byte at or next to a 16 or 32 byte boundary:
// after 31 letters the equals sign is byte 32, after 30 letters the opening quote is.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RowScannerPlain,
    testing::Values(
        PlainCase{"NoRows", "", {}}, PlainCase{"BlanksOnly", " \r\n\t ", {}},
        PlainCase{"RowWithoutAttributes", "<z:row/>", {{}}},
        PlainCase{"BlankBeforeTheClose", "<z:row \n/>", {{}}},
        PlainCase{
            "SingleAndDoubleQuotes", "<z:row a='1' b=\"two\"/>", {{{"a", "1"}, {"b", "two"}}}},
        PlainCase{"TheOtherQuoteInAValue",
                  "<z:row a=\"it's\" b='say \"hi\"'/>",
                  {{{"a", "it's"}, {"b", "say \"hi\""}}}},
        PlainCase{
            "BlanksAroundTheEqualsSign", "<z:row a = '1'\tb\n=\n'2'/>", {{{"a", "1"}, {"b", "2"}}}},
        PlainCase{"NoBlankBeforeTheClose", "<z:row a='1'/>", {{{"a", "1"}}}},
        PlainCase{"EmptyValue", "<z:row a=''/>", {{{"a", ""}}}},
        PlainCase{"NamesWithDigitsDotsDashesColonsAndCjk",
                  "<z:row _a.b-1='x' rs:c='y' 名称='z'/>",
                  {{{"_a.b-1", "x"}, {"rs:c", "y"}, {"名称", "z"}}}},
        PlainCase{"FiveEntities", "<z:row a='&amp;&lt;&gt;&quot;&apos;'/>", {{{"a", "&<>\"'"}}}},
        PlainCase{"CharacterReferences",
                  "<z:row a='&#65;&#x42;&#x4a;&#x4A;&#0000067;&#x10FFFF;&#x4E2D;&#233;'/>",
                  {{{"a", "ABJJC\xF4\x8F\xBF\xBF中é"}}}},
        PlainCase{
            "ReferencedLineBreaksStay", "<z:row a='1&#13;&#10;2&#9;3'/>", {{{"a", "1\r\n2\t3"}}}},
        PlainCase{"RawTabsAndLineBreaksBecomeBlanks",
                  "<z:row a='1\t2\n3\r4\r\n5\n\r6\r\r\n7'/>",
                  {{{"a", "1 2 3 4 5  6  7"}}}},
        PlainCase{"DecodingBeforeAndAfterARawLineBreak",
                  "<z:row a='&amp;\r\n&lt;x&#x20AC;\r\ny'/>",
                  {{{"a", "& <x€ y"}}}},
        PlainCase{"GreaterThanAndCjkInValues",
                  "<z:row a='a>b' b='华夏成长'/>",
                  {{{"a", "a>b"}, {"b", "华夏成长"}}}},
        PlainCase{"ManyRowsBlanksBetween",
                  "\n<z:row a='1'/>\r\n  <z:row/><z:row b='2' a='3'/>\t",
                  {{{"a", "1"}}, {}, {{"b", "2"}, {"a", "3"}}}},
        PlainCase{"NameAndValueAcrossSixteenBytes",
                  "<z:row amount_in_units='123456789.12' n='\"'/>",
                  {{{"amount_in_units", "123456789.12"}, {"n", "\""}}}},
        PlainCase{"NamesOfFifteenAndSixteenBytes",
                  "<z:row " + std::string(15, 'n') + "='1' " + std::string(16, 'm') + "='2'/>",
                  {{{std::string(15, 'n'), "1"}, {std::string(16, 'm'), "2"}}}},
        PlainCase{"ValueEndingPastThirtyTwoBytes",
                  "<z:row a='" + std::string(40, 'x') + "' b='y'/>",
                  {{{"a", std::string(40, 'x')}, {"b", "y"}}}},
        PlainCase{"EqualsSignAtTheThirtySecondByte",
                  "<z:row " + std::string(31, 'n') + "='1' " + std::string(30, 'm') + "=\"2\"/>",
                  {{{std::string(31, 'n'), "1"}, {std::string(30, 'm'), "2"}}}},
        PlainCase{"AttributeGivenTwice", "<z:row a='1' a='2'/>", {{{"a", "1"}, {"a", "2"}}}}),
    qztest::ParamName());

// There are no expected rows here, only their number: what is in plain rows is checked by the
// PlainCase tests.
struct NotPlainCase {
    std::string name;
    std::string text;
    size_t rowsBefore; // plain rows scanned before the scan stops
};

void PrintTo(const NotPlainCase& row, std::ostream* out) {
    *out << row.name;
}

class RowScannerNotPlain : public testing::TestWithParam<NotPlainCase> {};

// A row counts only once it is complete. In `<z:row/><z:row a='1'` the second row is begun but
// never closed, so the scan must report one row and then NotPlain, not End.
TEST_P(RowScannerNotPlain, StopsForPugixmlToParse) {
    const Scan scan = scanned(GetParam().text);
    EXPECT_EQ(scan.last, RowScanner::Step::NotPlain);
    EXPECT_EQ(scan.rows.size(), GetParam().rowsBefore);
}

// NotPlain is no verdict on the text: comments, `<z:row></z:row>` and a `<` in a value stop the
// scan although pugixml takes them. 4294967361 is 2^32 + 65, which would pass for `A` if the
// digits were summed in 32 bits without a check. The text with a NUL is given its length, 8 + 1 +
// 8 = 17, because a string made from the pointer alone would end after the first row and the scan
// would answer End. The 14 and 15 letter names make the stray `;` byte 15 or 16.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RowScannerNotPlain,
    testing::Values(NotPlainCase{"Comment", "<z:row a='1'/><!-- x --><z:row/>", 1},
                    NotPlainCase{"CData", "<![CDATA[<z:row/>]]>", 0},
                    NotPlainCase{"ProcessingInstruction", "<?pi x?><z:row/>", 0},
                    NotPlainCase{"Text", "<z:row/>text<z:row/>", 1},
                    NotPlainCase{"EndTag", "<z:row/></z:row>", 1},
                    NotPlainCase{"OtherElement", "<z:other a='1'/>", 0},
                    NotPlainCase{"RowNameLonger", "<z:rows a='1'/>", 0},
                    NotPlainCase{"RowNameWithoutPrefix", "<row a='1'/>", 0},
                    NotPlainCase{"BlankBeforeTheName", "< z:row/>", 0},
                    NotPlainCase{"NotSelfClosing", "<z:row a='1'></z:row>", 0},
                    NotPlainCase{"NotSelfClosingWithoutAttributes", "<z:row></z:row>", 0},
                    NotPlainCase{"NestedElement", "<z:row a='1'><z:row/></z:row>", 0},
                    NotPlainCase{"SlashWithoutGreaterThan", "<z:row a='1'/ >", 0},
                    NotPlainCase{"NoBlankBetweenAttributes", "<z:row a='1'b='2'/>", 0},
                    NotPlainCase{"NoBlankAfterTheName", "<z:row/><z:row'a'/>", 1},
                    NotPlainCase{"UnquotedValue", "<z:row a=1/>", 0},
                    NotPlainCase{"NoValue", "<z:row a/>", 0},
                    NotPlainCase{"NoEqualsSign", "<z:row a '1'/>", 0},
                    NotPlainCase{"StrayByteEndingAFifteenByteName",
                                 "<z:row/><z:row " + std::string(14, 'n') + ";='1'/>", 1},
                    NotPlainCase{"StrayByteEndingASixteenByteName",
                                 "<z:row/><z:row " + std::string(15, 'n') + ";='1'/>", 1},
                    NotPlainCase{"QuoteNeverClosed", "<z:row a='1/>", 0},
                    NotPlainCase{"QuotesThatDiffer", "<z:row a='1\"/>", 0},
                    NotPlainCase{"LessThanInAValue", "<z:row a='<'/>", 0},
                    NotPlainCase{"OtherEntity", "<z:row a='&nbsp;'/>", 0},
                    NotPlainCase{"EntityWithoutSemicolon", "<z:row a='&amp'/>", 0},
                    NotPlainCase{"BareAmpersand", "<z:row a='a & b'/>", 0},
                    NotPlainCase{"UpperCaseHexMark", "<z:row a='&#X41;'/>", 0},
                    NotPlainCase{"ReferenceWithoutDigits", "<z:row a='&#;'/>", 0},
                    NotPlainCase{"ReferenceWithoutSemicolon", "<z:row a='&#65'/>", 0},
                    NotPlainCase{"HexDigitInADecimalReference", "<z:row a='&#6A;'/>", 0},
                    NotPlainCase{"ReferenceToNul", "<z:row a='&#0;'/>", 0},
                    NotPlainCase{"ReferenceToAControlCharacter", "<z:row a='&#x1;'/>", 0},
                    NotPlainCase{"ReferenceToASurrogate", "<z:row a='&#xD800;'/>", 0},
                    NotPlainCase{"ReferenceToANonCharacter", "<z:row a='&#xFFFE;'/>", 0},
                    NotPlainCase{"ReferencePastUnicode", "<z:row a='&#x110000;'/>", 0},
                    NotPlainCase{"ReferenceWrappingAroundThirtyTwoBits",
                                 "<z:row a='&#4294967361;'/>", 0},
                    NotPlainCase{"ControlByteInAValue", std::string("<z:row a='\x01'/>"), 0},
                    NotPlainCase{"StrayByteBetweenRows", "<z:row/>>", 1},
                    NotPlainCase{"NulBetweenRows", std::string("<z:row/>\0<z:row/>", 17), 1},
                    NotPlainCase{"EndInsideATag", "<z:row/><z:row a='1'", 1},
                    NotPlainCase{"EndInsideAValue", "<z:row a='1", 0},
                    NotPlainCase{"EndAfterTheName", "<z:row", 0}),
    qztest::ParamName());

// ---- whole documents, read in small pieces with and without the scan ----

const char* const schemaHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
    "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
    "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema' "
    "xmlns:y='#RowsetSchema'>"
    "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
    "<s:AttributeType name='id' rs:number='1'><s:datatype dt:type='int'/></s:AttributeType>"
    "<s:AttributeType name='name' rs:number='2'><s:datatype dt:type='string'/>"
    "</s:AttributeType>"
    "<s:AttributeType name='amount' rs:number='3'><s:datatype dt:type='number' "
    "rs:dbtype='numeric' rs:precision='19' rs:scale='4'/></s:AttributeType>"
    "</s:ElementType></s:Schema>";

// Forty plain rows, with references, line breaks, Nulls and CJK among their values.
std::string plainRows() {
    // The remainders mix the shapes: every fifth row has no name and every fourth no amount, so
    // rows 20 and 40 hold an id alone. Every third row that has a name puts a raw CR LF and a
    // referenced line feed into it, and every seventh closes after a blank and is followed by a
    // line break.
    std::string rows;
    for (int row = 1; row <= 40; ++row) {
        rows += "<z:row id='" + std::to_string(row) + "'";
        // A Null is written by leaving the attribute out; `name=''` would be an empty text
        // instead.
        if (row % 5 != 0)
            rows += " name='" + std::string(row % 3 ? "华夏 &amp; Co" : "line\r\nbreak&#10;") +
                    std::to_string(row) + "'";
        // Double quotes here and single quotes for the other attributes, so both kinds occur
        // within one row. Row 1 gets 1234.5, well within the precision 19 and scale 4 of the
        // schema.
        if (row % 4 != 0)
            rows += " amount=\"" + std::to_string(row * 1234) + ".5\"";
        rows += row % 7 ? "/>" : " />\n";
    }
    return rows;
}

// Rows longer than a piece, each but the first after a stray '-': every piece but the last
// ends in one.
std::string strayBeforeEveryRow() {
    // With 70 letters in the name a row takes over 90 bytes, more than the 64 given to the reader
    // in `answerInPieces`.
    std::string rows;
    for (int row = 1; row <= 20; ++row)
        rows += (row > 1 ? "-<z:row id='" : "<z:row id='") + std::to_string(row) + "' name='" +
                std::string(70, 'x') + "'/>";
    return rows;
}

struct DocumentCase {
    std::string name;
    std::string rows; // the content of rs:data
    // Whether the document as a whole is accepted; false means that each way of reading it must
    // refuse it.
    bool reads;
};

// `rows` goes in unescaped, so a case can put any markup or broken text there. Only the prefixes
// declared in `schemaHead` (s, dt, rs, z, y) are known inside it.
std::string document(const std::string& rows) {
    return schemaHead + std::string("<rs:data>") + rows + "</rs:data></xml>";
}

// The outcome of one reading in a form that can be compared. `read` keeps a refusal from ever
// equalling a record set, whatever the two texts are.
struct Answer {
    bool read = false;
    QString content; // the record set written again, or the refusal

    // Compares the text too, so two refusals are equal only if their messages are the same: the
    // scan may not change what the user is told.
    bool operator==(const Answer&) const = default;
};

// The switch is an environment variable of the whole process, so it has to be set before the read
// and readings with different settings must not overlap.
Answer answerInPieces(const std::string& text, bool scanRows) {
    if (scanRows)
        qunsetenv("QZ_XML_ROW_SCAN");
    else
        qputenv("QZ_XML_ROW_SCAN", "0");
    QString error;
    const ado::RecordsetPtr records =
        ado::detail::xmlBytesToRecordsetInPieces(QByteArray::fromStdString(text), 64, &error);
    // Removed again at once, so that `answerWhole` and later tests start from the default.
    qunsetenv("QZ_XML_ROW_SCAN");
    return records ? Answer{true, ado::RecordsetToXml(*records)} : Answer{false, error};
}

// A second yardstick next to the reading without the scan: the same bytes through the reader's
// ordinary entry point, with no piece size given.
Answer answerWhole(const std::string& text) {
    QString error;
    const ado::RecordsetPtr records =
        ado::XmlBytesToRecordset(QByteArray::fromStdString(text), &error);
    return records ? Answer{true, ado::RecordsetToXml(*records)} : Answer{false, error};
}

void PrintTo(const DocumentCase& row, std::ostream* out) {
    *out << row.name;
}

class RowScanInPieces : public testing::TestWithParam<DocumentCase> {};

// The scanning answer is held against the expected outcome, the same pieces without the scan, and
// the whole document. The content is streamed because it shows the refusal, or the record set,
// behind a mismatch.
TEST_P(RowScanInPieces, AnswersAsWithoutTheScan) {
    const std::string text = document(GetParam().rows);
    const Answer scanning = answerInPieces(text, true);
    EXPECT_EQ(scanning.read, GetParam().reads) << scanning.content.toStdString();
    EXPECT_EQ(scanning, answerInPieces(text, false)) << scanning.content.toStdString();
    EXPECT_EQ(scanning, answerWhole(text)) << scanning.content.toStdString();
}

// Apart from the stray characters, each case starts with forty plain rows, several pieces long, so
// the odd text comes after rows the scan can take; where plain rows follow as well, they must be
// read or refused alike. Stopping the scan and refusing the document are different things:
// `<y:row>` is not spelled `z:row` but is read, since y and z name the same namespace, while
// `id='x'` is plain in form and refused for its value, the column being an int.
INSTANTIATE_TEST_SUITE_P(
    Documents, RowScanInPieces,
    testing::Values(
        DocumentCase{"PlainRows", plainRows(), true},
        DocumentCase{"CommentAmongRows", plainRows() + "<!-- <z:row id='9'/> -->" + plainRows(),
                     true},
        DocumentCase{"RowsNotSelfClosing",
                     plainRows() + "<z:row id='1' name='a'></z:row>" + plainRows(), true},
        DocumentCase{"RowsInAnInsertion",
                     plainRows() + "<rs:insert>" + plainRows() + "</rs:insert>", true},
        DocumentCase{"LessThanInAValue", plainRows() + "<z:row id='1' name='a<b'/>", true},
        DocumentCase{"OtherRowPrefix", plainRows() + "<y:row id='5'/>" + plainRows(), true},
        DocumentCase{"BadValue", plainRows() + "<z:row id='x'/>" + plainRows(), false},
        DocumentCase{"BadValueAfterAComment", plainRows() + "<!-- c --><z:row id='1' amount='1e'/>",
                     false},
        DocumentCase{"UndeclaredAttribute", plainRows() + "<z:row id='1' other='2'/>", false},
        DocumentCase{"ColumnGivenTwice", plainRows() + "<z:row id='1' id='2'/>", false},
        DocumentCase{"OtherEntityKeptAsWritten", plainRows() + "<z:row name='&nbsp;'/>", true},
        DocumentCase{"UpperCaseHexMark", plainRows() + "<z:row name='&#X41;'/>", false},
        DocumentCase{"ReferenceToNul", plainRows() + "<z:row name='&#0;'/>", false},
        DocumentCase{"TextAmongRows", plainRows() + "text" + plainRows(), false},
        DocumentCase{"StrayCharacterBeforeEveryRow", strayBeforeEveryRow(), false},
        DocumentCase{"NestedElement", plainRows() + "<z:row id='1'><z:row/></z:row>", false},
        DocumentCase{"UndeclaredPrefix", plainRows() + "<q:row id='1'/>", false},
        DocumentCase{"CDataHoldingARow", plainRows() + "<![CDATA[<z:row id='1'/>]]>", false}),
    qztest::ParamName());

} // namespace
