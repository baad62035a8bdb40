/*
 * Checks a string column that keeps, for each row, a code into a list of texts, first on its own
 * and then under record sets. The first tests write rows, append blocks and replace texts, and
 * compare what the rows read back. The parameterized tests write one list as XML, read it back in
 * two ways that split the column differently, and then sort, locate, filter, delete, append and
 * edit. Both ways must give the same rows, so nothing may depend on how the texts were split.
 */
#include "QtPrinters.h"
#include "data/TextColumn.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using ado::detail::TextColumn;

QStringList rowsOf(const TextColumn& column) {
    QStringList rows;
    for (size_t row = 0; row < column.size(); ++row)
        rows.push_back(column[row]);
    return rows;
}

// Gives each block a list of texts of its own, so codes from two blocks cannot be compared. The
// rows must exist before setCode fills them, hence the resize first.
TextColumn blockOf(const QStringList& texts) {
    TextColumn block;
    block.resize(size_t(texts.size()));
    for (qsizetype row = 0; row < texts.size(); ++row)
        block.setCode(size_t(row), block.addText(texts[row]));
    return block;
}

TEST(TextColumnTest, NewRowsHoldTheEmptyTextAsCodeZero) {
    TextColumn column;
    column.resize(3);
    EXPECT_EQ(rowsOf(column), QStringList({QString(), QString(), QString()}));
    EXPECT_EQ(column.code(2), 0u);
    EXPECT_EQ(column.addText(QString()), 0u);
    EXPECT_EQ(column.texts().size(), 1u);
}

// Blocks read apart keep their own lists: appended, their codes follow the column's texts,
// the empty text staying code 0.
TEST(TextColumnTest, AppendsBlocksWithTheirOwnTexts) {
    TextColumn column;
    column.append(blockOf({QStringLiteral("张三"), QString(), QStringLiteral("李四")}));
    column.append(blockOf({QStringLiteral("王五"), QStringLiteral("张三"), QString()}));
    EXPECT_EQ(rowsOf(column),
              QStringList({QStringLiteral("张三"), QString(), QStringLiteral("李四"),
                           QStringLiteral("王五"), QStringLiteral("张三"), QString()}));
    // Rows 1 and 5 are the empty texts of the first and the second block; the second must not be
    // shifted along with that block's other codes.
    EXPECT_EQ(column.code(1), 0u);
    EXPECT_EQ(column.code(5), 0u);
    column.set(1, QStringLiteral("赵六"));
    EXPECT_EQ(column[1], QStringLiteral("赵六"));
    EXPECT_EQ(column[3], QStringLiteral("王五"));
}

// Every write adds its text; the texts no row holds any more are dropped once the replaced
// ones outnumber the rows, and every row still reads what was last written into it.
TEST(TextColumnTest, DropsReplacedTextsOnceTheyOutnumberTheRows) {
    TextColumn column = blockOf({QStringLiteral("a"), QStringLiteral("b"), QString()});
    QStringList expected = rowsOf(column);
    size_t mostTexts = 0;
    for (int write = 0; write < 100; ++write) {
        // Rows are written in turn, and every seventh write is empty; as 3 and 7 share no factor,
        // the empty text reaches each row: write 0 goes to row 0, write 7 to row 1 and write 14 to
        // row 2.
        const size_t row = size_t(write % 3);
        const QString text = write % 7 == 0 ? QString() : QStringLiteral("text %1").arg(write);
        column.set(row, text);
        expected[qsizetype(row)] = text;
        ASSERT_EQ(rowsOf(column), expected) << "after write " << write;
        // The list shrinks when texts are dropped, so its peak is recorded; the size after the
        // last write alone could hide growth.
        mostTexts = std::max(mostTexts, column.texts().size());
    }
    // With 3 rows the list may hold at most 8 texts, although 85 non-empty ones were written.
    EXPECT_LE(mostTexts, 2 * column.size() + 2) << "replaced texts are kept for good";
    EXPECT_TRUE(column.texts()[0].isEmpty());
}

} // namespace

// ---- Text columns read from XML, through what reads the storage ----

#include "ParamName.h"
#include "data/AdoXml.h"
#include "data/AdoXmlPieces.h"

namespace {

using ado::RecordsetPtr;

// More than 4096, so that a whole read splits the column into a range of 4096 rows and one of
// 1904.
constexpr int kListRows = 6000;

// Names repeat (one of them empty, not Null; some rows Null); notes are all distinct.
QVariant nameOfRow(int row) {
    static const QStringList names = {QStringLiteral("张三"),  QStringLiteral("李四"),
                                      QStringLiteral("admin"), QString(""),
                                      QStringLiteral("Admin"), QStringLiteral("成长组")};
    if (row % 11 == 5)
        return {};
    return names[row % names.size()];
}

QString noteOfRow(int row) {
    return QStringLiteral("备注 %1").arg(row);
}

QByteArray listBytes() {
    ado::FieldInfo id, name, note;
    id.name = QStringLiteral("L_ID");
    id.type = ado::adInteger;
    name.name = QStringLiteral("vc_name");
    name.type = ado::adVarWChar;
    name.attributes = ado::adFldMayBeNull;
    note.name = QStringLiteral("vc_note");
    note.type = ado::adVarWChar;
    RecordsetPtr built = ado::Recordset::Create({id, name, note});
    for (int row = 0; row < kListRows; ++row)
        built->AppendRow({row + 1, nameOfRow(row), noteOfRow(row)});
    return ado::RecordsetToXml(*built).toUtf8();
}

struct ReadingCase {
    std::string name;
    RecordsetPtr (*read)(const QByteArray& bytes);
};

// Each way gives the columns' texts in blocks of its own: chunks of a few hundred bytes, or
// ranges of 4096 rows of a document read whole.
RecordsetPtr readInSmallPieces(const QByteArray& bytes) {
    return ado::detail::xmlBytesToRecordsetInPieces(bytes, 512, nullptr);
}
RecordsetPtr readWhole(const QByteArray& bytes) {
    return ado::XmlBytesToRecordset(bytes);
}

class TextColumnThroughRecordSets : public testing::TestWithParam<ReadingCase> {
protected:
    void SetUp() override {
        // Static, so the list is built once and shared; each test still reads a record set of its
        // own and may change it.
        static const QByteArray bytes = listBytes();
        m_records = GetParam().read(bytes);
        ASSERT_TRUE(m_records);
        ASSERT_EQ(m_records->RecordCount(), kListRows);
    }

    // Moves to the row of the note of `row`; false when there is none.
    bool locateNote(ado::Recordset& records, int row) {
        return records.Locate({2}, {noteOfRow(row)}, false);
    }

    RecordsetPtr m_records;
};

TEST_P(TextColumnThroughRecordSets, ReadBackEveryText) {
    for (int row = 0; row < kListRows; ++row) {
        ASSERT_EQ(m_records->ValueAt(row + 1, 1), nameOfRow(row)) << "row " << row;
        ASSERT_EQ(m_records->ValueAt(row + 1, 2), QVariant(noteOfRow(row))) << "row " << row;
    }
}

TEST_P(TextColumnThroughRecordSets, SortLocateAndSortAgain) {
    m_records->SetSort(QStringLiteral("vc_name, L_ID DESC"));
    for (int position = 2; position <= kListRows; ++position) {
        const QVariant before = m_records->ValueAt(position - 1, 1);
        const QVariant name = m_records->ValueAt(position, 1);
        // After a Null anything may follow; after a name no Null may, which is what puts all Nulls
        // first.
        if (before.isNull())
            continue;
        ASSERT_FALSE(name.isNull()) << "Nulls sort first";
        const int order = QString::compare(before.toString(), name.toString(), Qt::CaseInsensitive);
        ASSERT_LE(order, 0) << "at position " << position;
        // "admin" and "Admin" compare equal here, so their rows form one group in which L_ID must
        // fall across both spellings.
        if (order == 0) {
            ASSERT_GT(m_records->ValueAt(position - 1, 0).toInt(),
                      m_records->ValueAt(position, 0).toInt());
        }
    }
    ASSERT_TRUE(locateNote(*m_records, 4321));
    EXPECT_EQ(m_records->Value(0).toInt(), 4322);
    EXPECT_TRUE(m_records->Locate({1}, {QStringLiteral("李四")}, false));
    EXPECT_EQ(m_records->Value(1).toString(), QStringLiteral("李四"));
    EXPECT_TRUE(m_records->Locate({1}, {QStringLiteral("ADMIN")}, true));
    EXPECT_EQ(m_records->Value(1).toString().toLower(), QStringLiteral("admin"));

    m_records->SetSort(QStringLiteral("vc_note DESC"));
    ASSERT_TRUE(locateNote(*m_records, 4321));
    EXPECT_EQ(m_records->Value(0).toInt(), 4322);
    // Notes sort as text: '备注 999' comes after '备注 5999' because 9 is greater than 5, so in
    // descending order it stands at position 1.
    EXPECT_EQ(m_records->ValueAt(1, 2).toString(), noteOfRow(999)) << "'备注 999' sorts last";
}

TEST_P(TextColumnThroughRecordSets, DeleteThroughACloneFilterAndAppend) {
    RecordsetPtr clone = m_records->Clone();
    ASSERT_TRUE(locateNote(*clone, 12)); // 张三
    clone->Delete();
    EXPECT_FALSE(locateNote(*m_records, 12));
    EXPECT_EQ(m_records->RecordCount(), kListRows - 1);

    m_records->SetFilter(QStringLiteral("vc_name = '张三'"));
    int expected = 0;
    // Row 12 held 张三 (12 % 6 is 0 and 12 % 11 is 1), so it must be left out of the count now that
    // the clone has deleted it.
    for (int row = 0; row < kListRows; ++row)
        expected += row != 12 && nameOfRow(row) == QVariant(QStringLiteral("张三")) ? 1 : 0;
    EXPECT_EQ(m_records->RecordCount(), expected);
    m_records->SetFilter(QStringLiteral("vc_name like '%组'"));
    for (int position = 1; position <= m_records->RecordCount(); ++position)
        ASSERT_EQ(m_records->ValueAt(position, 1), QVariant(QStringLiteral("成长组")));
    m_records->SetFilter(QString());

    m_records->AppendRow({kListRows + 1, QStringLiteral("新名字"), QStringLiteral("李四")});
    ASSERT_TRUE(m_records->Locate({2}, {QStringLiteral("李四")}, false));
    EXPECT_EQ(m_records->Value(0).toInt(), kListRows + 1);
    ASSERT_TRUE(locateNote(*m_records, 100));
    m_records->SetValue(1, QStringLiteral("改过的名字"));
    // With row 12 deleted, positions no longer equal row + 1, so the neighbour is found from the
    // current position. Row 100 held Admin, which other rows share; row 101 must still read 成长组.
    EXPECT_EQ(m_records->ValueAt(m_records->AbsolutePosition() + 1, 1), nameOfRow(101))
        << "the row after it is untouched";
    EXPECT_TRUE(m_records->Locate({1}, {QStringLiteral("改过的名字")}, false));
    EXPECT_EQ(m_records->Value(0).toInt(), 101);
}

INSTANTIATE_TEST_SUITE_P(Readings, TextColumnThroughRecordSets,
                         testing::Values(ReadingCase{"InSmallPieces", readInSmallPieces},
                                         ReadingCase{"Whole", readWhole}),
                         qztest::ParamName());

} // namespace
