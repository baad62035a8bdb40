// qzrs as an integrator runs it: a record set file in, a table out, and a clear refusal with a
// non-zero status for anything it cannot read.

#include "ParamName.h"
#include "QtPrinters.h"
#include "RecordsetTable.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the qzrs program as a child process on record set files in a temporary folder and checks
// its exit status and both output streams. The fixture writes the input files before each test,
// run() hands back what the process left, and the refusal table reuses the same fixture for bad
// command lines. The cell text table needs no process and calls qzrs::CellText directly. The
// program is started by a relative path, so the tests must run in the directory that holds it.
const char* const kFunds = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
 xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset'
 xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
 <s:ElementType name='row' content='eltOnly'>
  <s:AttributeType name='jjdm' rs:number='1'><s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>
  <s:AttributeType name='jjmc' rs:number='2'><s:datatype dt:type='string' dt:maxLength='60'/></s:AttributeType>
  <s:AttributeType name='en_qyje' rs:number='3'><s:datatype dt:type='number' rs:dbtype='numeric' rs:precision='18' rs:scale='2'/></s:AttributeType>
  <s:extends type='rs:rowbase'/>
 </s:ElementType>
</s:Schema>
<rs:data>
 <z:row jjdm='000002' jjmc='乙成长基金' en_qyje='20.5'/>
 <z:row jjdm='000001' jjmc='甲基金' en_qyje='100'/>
 <z:row jjdm='000003'/>
</rs:data>
</xml>)";

struct ToolRun {
    int status;
    QString out;
    QString err;
};

class Qzrs : public testing::Test {
protected:
    // A fatal failure in here, also one inside write(), makes GoogleTest skip the test body, so no
    // test runs without its input files.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        write(QStringLiteral("funds.xml"), kFunds);
        // Ends inside an unclosed start tag, so it is not well-formed XML; the NotARecordSet row
        // reads it.
        write(QStringLiteral("broken.xml"), "<xml><s:Schema");
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Returns void because ASSERT_TRUE needs that. An existing file is replaced, and the QFile
    // closes on return, so the content is on disk before a tool is started.
    void write(const QString& name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Blocks until the process ends, for at most 30 seconds. The arguments go over as a list
    // without a shell, so a filter with spaces, quotes and percent signs arrives as one argument.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static ToolRun run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("./qzrs"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // GoogleTest builds a new fixture object for each test, so each has its own folder, removed
    // with its files at the end.
    QTemporaryDir m_folder;
};

TEST_F(Qzrs, PrintsEveryRowWithTheFieldTypes) {
    const ToolRun result = run({path(QStringLiteral("funds.xml"))});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading, three rows and the count line.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("jjdm (adVarWChar)")));
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("en_qyje (adNumeric)")));
    // Without --sort the rows keep the order of the file, where 000002 comes first.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("000002 ")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(" 乙成长基金 ")));
    // Wide characters take two columns, so the third column lines up.
    EXPECT_EQ(qzrs::DisplayWidth(lines.at(1).left(lines.at(1).indexOf(QStringLiteral("20.5")))),
              qzrs::DisplayWidth(lines.at(2).left(lines.at(2).indexOf(QStringLiteral("100")))));
    // The third row has no jjmc or en_qyje attribute, and a missing attribute reads as null.
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("(null)")));
    EXPECT_EQ(lines.at(4), QStringLiteral("(3 rows)"));
}

// Help is what was asked for, not a wrong command line: the usage on standard output, status 0.
TEST_F(Qzrs, AnswersHelpWithTheUsageAndSuccess) {
    for (const QString& asked : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const ToolRun result = run({asked});
        EXPECT_EQ(result.status, 0) << asked.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("--filter <TEXT>"))) << asked.toStdString();
        EXPECT_EQ(result.err, QString()) << asked.toStdString();
    }
}

// The filter drops 000003, whose jjmc is null, and the sort turns 000002, 000001 around. The
// filter works on jjmc although that field is not printed, and JJDM finds jjdm because field names
// ignore case.
TEST_F(Qzrs, FiltersSortsAndNarrowsTheFields) {
    const ToolRun result =
        run({path(QStringLiteral("funds.xml")), QStringLiteral("--filter"),
             QStringLiteral("jjmc like '%基金%'"), QStringLiteral("--sort"), QStringLiteral("jjdm"),
             QStringLiteral("--fields"), QStringLiteral("JJDM")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // Compares the whole output, so it also shows that the short values get no padding behind
    // them.
    EXPECT_EQ(result.out, QStringLiteral("jjdm (adVarWChar)\n000001\n000002\n(2 rows)\n"));
}

// A text with line breaks and the milliseconds of a time stamp: every row stays one line.
TEST_F(Qzrs, ShowsLineBreaksAsEscapesAndMillisecondsWhenThereAreAny) {
    // The line break is written as character references because an XML parser turns a literal one
    // in an attribute into a space. Each replace needs its fragment to stand in kFunds exactly as
    // here; otherwise it changes nothing.
    write(QStringLiteral("memo.xml"),
          QByteArray(kFunds)
              .replace("jjmc='甲基金'", "jjmc='甲&#xd;&#xa;基金'")
              .replace("<s:extends", "<s:AttributeType name='d' rs:number='4'><s:datatype "
                                     "dt:type='dateTime'/></s:AttributeType><s:extends")
              .replace("<z:row jjdm='000003'/>",
                       "<z:row jjdm='000003' d='2024-03-01T09:30:00.120'/>"));
    const ToolRun result = run({path(QStringLiteral("memo.xml"))});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Still five lines: the break inside the name has not added one.
    ASSERT_EQ(lines.size(), 5) << result.out.toStdString();
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral(" 甲\\r\\n基金 ")))
        << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral(" 2024-03-01 09:30:00.120")))
        << lines.at(3).toStdString();
}

struct CellCase {
    std::string name;
    QVariant value;
    QString shown;
};

class QzrsCellText : public testing::TestWithParam<CellCase> {};

// A backslash is doubled so that a typed backslash and n cannot be taken for an escaped line
// break. A date-time at exactly midnight shows the date alone, but one millisecond later it shows
// 00:00:00.001.
TEST_P(QzrsCellText, ShowsTheValueOnOneLine) {
    EXPECT_EQ(qzrs::CellText(GetParam().value), GetParam().shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, QzrsCellText, testing::Values(
    CellCase{"Null",                    QVariant(),                                       QStringLiteral("(null)")},
    CellCase{"PlainText",               QStringLiteral("甲基金 A"),                        QStringLiteral("甲基金 A")},
    CellCase{"LineBreaksAndTab",        QStringLiteral("a\r\nb\tc"),                      QStringLiteral("a\\r\\nb\\tc")},
    CellCase{"OtherControlCharacters",  QStringLiteral("a\x01\x1f") + QChar(0x7F),        QStringLiteral("a\\x01\\x1f\\x7f")},
    CellCase{"BackslashDoubled",        QStringLiteral("C:\\n"),                          QStringLiteral("C:\\\\n")},
    CellCase{"MidnightIsADate",         QDateTime(QDate(2024, 3, 1), QTime(0, 0)),         QStringLiteral("2024-03-01")},
    CellCase{"WholeSeconds",            QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5)),     QStringLiteral("2024-03-01 09:30:05")},
    CellCase{"Milliseconds",            QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5, 7)),  QStringLiteral("2024-03-01 09:30:05.007")},
    CellCase{"MillisecondAfterMidnight", QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0, 1)),  QStringLiteral("2024-03-01 00:00:00.001")},
    CellCase{"TimeWithMilliseconds",    QTime(23, 59, 59, 999),                            QStringLiteral("23:59:59.999")},
    CellCase{"TimeWholeSeconds",        QTime(8, 0),                                       QStringLiteral("08:00:00")}),
    qztest::ParamName());
// clang-format on

struct Refusal {
    const char* name;
    QStringList arguments; // "@" stands for the test folder
    // 2 when the command line itself is wrong, 1 when the file, filter or a field name cannot be
    // used.
    int status;
    // A part of the expected error text, not the whole of it.
    QString message;
};

// Qzrs already derives from testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class QzrsRefuses : public Qzrs, public testing::WithParamInterface<Refusal> {};

TEST_P(QzrsRefuses, WithAClearMessage) {
    QStringList arguments;
    // The folder is new for each test, so its path is filled in here: "@/none.xml" becomes the
    // folder's path followed by "/none.xml". The copy is needed because replace changes the string
    // in place.
    for (const QString& argument : GetParam().arguments)
        arguments.append(QString(argument).replace(u'@', m_folder.path()));
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.status, GetParam().status);
    // Nothing may reach standard output on a refusal, so redirected output never holds part of a
    // table.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains(GetParam().message)) << result.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, QzrsRefuses,
    testing::Values(
        Refusal{"NoFile", {}, 2, QStringLiteral("FILE")},
        Refusal{"UnknownOption",
                {QStringLiteral("@/funds.xml"), QStringLiteral("--bogus")},
                2,
                QStringLiteral("bogus")},
        Refusal{"MissingFile", {QStringLiteral("@/none.xml")}, 1, QStringLiteral("none.xml")},
        Refusal{"NotARecordSet", {QStringLiteral("@/broken.xml")}, 1, QStringLiteral("broken.xml")},
        Refusal{
            "BadFilter",
            {QStringLiteral("@/funds.xml"), QStringLiteral("--filter"), QStringLiteral("jjdm =")},
            1,
            QStringLiteral("qzrs:")},
        Refusal{"UnknownSortField",
                {QStringLiteral("@/funds.xml"), QStringLiteral("--sort"), QStringLiteral("nope")},
                1,
                QStringLiteral("qzrs:")},
        Refusal{"UnknownField",
                {QStringLiteral("@/funds.xml"), QStringLiteral("--fields"), QStringLiteral("nope")},
                1,
                QStringLiteral("nope")}),
    qztest::ParamName());

} // namespace
