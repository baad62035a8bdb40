// A long list is read in pieces on several threads when its text has the usual shape. Whatever
// is done to such a text, the answer must be the one the same text gets when it is read whole:
// each case damages a long document, then reads it as it stands (as a text, as its UTF-8 bytes,
// and with the calling thread alone) and with its data section's tag spelt <rs:data > (which
// is read whole), and compares the answers. (The parser keeps no comments, so a comment among
// rows takes nothing away.)

#include "OneReadingThread.h"
#include "ParamName.h"
#include "QtPrinters.h"
#include "data/AdoXml.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace ado;

FieldInfo field(const char* name, DataTypeEnum type) {
    FieldInfo info;
    info.name = QString::fromUtf8(name);
    info.type = type;
    info.attributes = adFldMayBeNull;
    if (type == adDecimal) {
        info.precision = 18;
        info.numericScale = 4;
    }
    return info;
}

constexpr int kRows = 15000; // some 3 MB of text: several pieces

/// Rows of every kind of value, with Nulls, escapes, line breaks, CJK and surrogate pairs.
RecordsetPtr longList() {
    RecordsetPtr records = Recordset::Create(
        {field("L_ID", adInteger), field("vc_fundname", adVarWChar), field("EN_JE", adDecimal),
         field("D_DJRQ", adDBTimeStamp), field("l_flag", adBoolean), field("vc_note", adVarWChar),
         field("bin", adVarBinary)});
    const QStringList names = {QStringLiteral("华夏成长混合"), QStringLiteral("O'Brien & Sons"),
                               QStringLiteral("<b>\"quoted\"</b>"), QStringLiteral("line\nbreak"),
                               QString::fromUcs4(U"emoji \U0001F600 end")};
    for (int row = 0; row < kRows; ++row) {
        records->AppendRow(
            {row + 1, names[row % names.size()] + QString::number(row % 97),
             row % 13 == 0 ? QVariant() : QVariant(row * 1.25 - 3000),
             QDateTime(QDate(2024, 1, 1).addDays(row % 400), QTime(row % 24, row % 60)),
             row % 2 == 0, row % 7 == 0 ? QVariant() : QVariant(QStringLiteral("备注 %1").arg(row)),
             QByteArray::number(row, 16)});
    }
    return records;
}

const QString& longText() {
    static const QString text = RecordsetToXml(*longList());
    return text;
}

/// The text with `insertion` put before the `row`-th row (0-based).
QString insertedBeforeRow(QString text, int row, const QString& insertion) {
    qsizetype at = 0;
    for (int i = 0; i <= row; ++i)
        at = text.indexOf(QStringLiteral("<z:row"), at + 1);
    return text.insert(at, insertion);
}

struct Answer {
    bool read = false;
    QString content; // the record set written again, or the refusal
};

Answer answerOf(const RecordsetPtr& records, const QString& error) {
    return records ? Answer{true, RecordsetToXml(*records)} : Answer{false, error};
}

Answer answerFor(const QString& text) {
    QString error;
    const RecordsetPtr records = XmlToRecordset(text, &error);
    return answerOf(records, error);
}

Answer bytesAnswerFor(const QString& text) {
    QString error;
    const RecordsetPtr records = XmlBytesToRecordset(text.toUtf8(), &error);
    return answerOf(records, error);
}

Answer oneThreadAnswerFor(const QString& text) {
    const qztest::OneReadingThread oneThread;
    return answerFor(text);
}

void expectSame(const Answer& answer, const Answer& whole, const char* how) {
    EXPECT_EQ(answer.read, whole.read) << how;
    EXPECT_TRUE(answer.content == whole.content)
        << how << ": " << answer.content.left(200).toStdString()
        << "\nwhole: " << whole.content.left(200).toStdString();
}

struct DamageCase {
    std::string name;
    std::function<QString(QString)> damage;
    bool reads; // whether the damaged document still reads
};

class LongListInPieces : public testing::TestWithParam<DamageCase> {};

TEST_P(LongListInPieces, AnswersAsWhenReadWhole) {
    const QString text = GetParam().damage(longText());
    // A blank before the root, so that a byte position named in a refusal is the same in both.
    const Answer inPieces = answerFor(QLatin1Char(' ') + text);
    const Answer whole =
        answerFor(QString(text).replace(QStringLiteral("<rs:data>"), QStringLiteral("<rs:data >")));
    EXPECT_EQ(inPieces.read, GetParam().reads) << inPieces.content.left(200).toStdString();
    expectSame(inPieces, whole, "in pieces");
    expectSame(bytesAnswerFor(QLatin1Char(' ') + text), whole, "from bytes");
    expectSame(oneThreadAnswerFor(QLatin1Char(' ') + text), whole, "on one thread");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, LongListInPieces,
    testing::Values(
        DamageCase{"None", [](QString text) { return text; }, true},
        DamageCase{"CommentAmongRows",
                   [](QString text) {
                       return insertedBeforeRow(text, 7000, QStringLiteral("<!-- <z:row/> -->"));
                   },
                   true},
        DamageCase{"CDataHoldingRowsEveryFewHundredRows",
                   [](QString text) {
                       for (int row = kRows - 300; row > 0; row -= 300)
                           text = insertedBeforeRow(
                               text, row, QStringLiteral("<![CDATA[<z:row L_ID='1'/>]]>"));
                       return text;
                   },
                   false},
        DamageCase{"ABadValueInAMiddleRow",
                   [](QString text) {
                       return insertedBeforeRow(text, 9000, QStringLiteral("<z:row L_ID='x'/>"));
                   },
                   false},
        DamageCase{"AnElementOtherThanARow",
                   [](QString text) {
                       return insertedBeforeRow(text, 8000, QStringLiteral("<rs:other L_ID='5'/>"));
                   },
                   false},
        DamageCase{"ARowWithContent",
                   [](QString text) {
                       return insertedBeforeRow(text, 8000,
                                                QStringLiteral("<z:row L_ID='1'><b/></z:row>"));
                   },
                   false},
        DamageCase{"RowsInsideAnInsertion",
                   [](QString text) {
                       text = insertedBeforeRow(text, 9000, QStringLiteral("</rs:insert>"));
                       return insertedBeforeRow(text, 5000, QStringLiteral("<rs:insert>"));
                   },
                   true},
        DamageCase{"ADataTagInASchemaComment",
                   [](QString text) {
                       return text.replace(QStringLiteral("<s:ElementType"),
                                           QStringLiteral("<!-- <rs:data> --><s:ElementType"));
                   },
                   true},
        DamageCase{"AClosingDataTagInATrailingComment",
                   [](QString text) { return text + QStringLiteral("<!-- </rs:data> -->"); }, true},
        DamageCase{
            "AStrayEndTagMidway",
            [](QString text) { return insertedBeforeRow(text, 6000, QStringLiteral("</z:row>")); },
            false},
        DamageCase{"TextAmongRows",
                   [](QString text) {
                       return insertedBeforeRow(text, 10000, QStringLiteral("stray text"));
                   },
                   false}),
    qztest::ParamName());

TEST(LongListInPieces, HoldsEveryValueAsWritten) {
    const QString written = RecordsetToXml(*longList());
    EXPECT_EQ(answerFor(longText()).content, written);
    EXPECT_EQ(bytesAnswerFor(longText()).content, written);
    EXPECT_EQ(oneThreadAnswerFor(longText()).content, written);
}

// Bytes that the check refuses are refused where they stand, never read as a plausible text,
// whichever piece holds them: the chunks are checked while they are copied for reading, the
// text around them apart, and the refusal is the check's even where a row before or after
// does not read either. The lists with and without an '&' take different ways: the quick pass
// over the bytes leaves a chunk with an '&' to the closer check.
struct ByteFaultCase {
    std::string name;
    bool withAmpersands; // the list as written, or with each of its references made a '+'
    const char* near;    // the fault is put in place of the last byte of this text's first place
    QByteArray fault;
    const char* badValueBefore; // an 'x' in place of the last byte of this text, in an earlier row
    const char* badValueAfter;  // the same in a later row
    QString (*reason)(qsizetype at);
};

class LongListByteFaults : public testing::TestWithParam<ByteFaultCase> {};

QString notUtf8At(qsizetype at) {
    return QStringLiteral("The text is not valid UTF-8 at byte %1.").arg(at);
}

TEST_P(LongListByteFaults, AreRefusedWhereTheyStand) {
    const ByteFaultCase& fault = GetParam();
    QString list = longText();
    if (!fault.withAmpersands)
        list.replace(QRegularExpression(QStringLiteral("&[#0-9a-zA-Z]+;")), QStringLiteral("+"));
    QByteArray bytes = list.toUtf8();
    ASSERT_EQ(bytes.contains('&'), fault.withAmpersands);
    bytes.replace("<s:Schema", "<!-- the schema --><s:Schema"); // bytes that nothing reads
    const auto replaceLastByte = [&](const char* text, const QByteArray& with) {
        const qsizetype at = bytes.indexOf(text) + qsizetype(std::strlen(text)) - 1;
        EXPECT_GT(at, 0) << text;
        bytes.replace(at, with.size(), with);
        return at;
    };
    const qsizetype at = replaceLastByte(fault.near, fault.fault);
    if (fault.badValueBefore)
        replaceLastByte(fault.badValueBefore, "x");
    if (fault.badValueAfter)
        replaceLastByte(fault.badValueAfter, "x");
    QString error;
    EXPECT_EQ(XmlBytesToRecordset(bytes, &error), nullptr);
    EXPECT_EQ(error, fault.reason(at));
    const qztest::OneReadingThread oneThread;
    EXPECT_EQ(XmlBytesToRecordset(bytes, &error), nullptr);
    EXPECT_EQ(error, fault.reason(at)) << "on one thread";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongListByteFaults,
    testing::Values(
        ByteFaultCase{"InARowOfAListWithAmpersands", true, "备注 12345", "\xE5", nullptr, nullptr,
                      notUtf8At},
        ByteFaultCase{"InARow", false, "备注 12345", "\xE5", nullptr, nullptr, notUtf8At},
        ByteFaultCase{"AControlCharacterInARow", false, "备注 12345", "\x1F", nullptr, nullptr,
                      [](qsizetype at) {
                          return QStringLiteral("The text holds the character U+001F at byte %1, "
                                                "which XML does not allow.")
                              .arg(at);
                      }},
        ByteFaultCase{"InACommentBeforeTheRows", false, "<!-- the schema", "\xC0", nullptr, nullptr,
                      notUtf8At},
        ByteFaultCase{"AfterARowThatDoesNotRead", false, "备注 12345", "\xE5", "L_ID='1", nullptr,
                      notUtf8At},
        ByteFaultCase{"BeforeARowThatDoesNotRead", false, "备注 12345", "\xE5", nullptr,
                      "L_ID='14000", notUtf8At}),
    qztest::ParamName());

/// Keeps every thread of the global pool busy while it lives, so that a reader gets no helper.
class BusyPool {
public:
    BusyPool() {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_previousMaximum = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        pool->start([this] {
            m_started.release();
            m_done.acquire();
        });
        m_started.acquire();
    }
    ~BusyPool() {
        m_done.release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previousMaximum);
    }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    int m_previousMaximum = 0;
    QSemaphore m_started;
    QSemaphore m_done;
};

// One thread then reads every chunk, and the texts it met in one chunk are met again in the
// next, whose document is dropped by then: what it kept of them must still be there (the
// sanitizer build sees it if not).
TEST(LongListInPieces, OneThreadReadsEveryChunk) {
    const BusyPool busy;
    EXPECT_EQ(answerFor(longText()).content, RecordsetToXml(*longList()));
    EXPECT_EQ(bytesAnswerFor(longText()).content, RecordsetToXml(*longList()));
}

} // namespace
