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
        const size_t row = size_t(write % 3);
        const QString text = write % 7 == 0 ? QString() : QStringLiteral("text %1").arg(write);
        column.set(row, text);
        expected[qsizetype(row)] = text;
        ASSERT_EQ(rowsOf(column), expected) << "after write " << write;
        mostTexts = std::max(mostTexts, column.texts().size());
    }
    EXPECT_LE(mostTexts, 2 * column.size() + 2) << "replaced texts are kept for good";
    EXPECT_TRUE(column.texts()[0].isEmpty());
}

} // namespace
