// qzrs as an integrator runs it: a record set file in, a table out, and a clear refusal with a
// non-zero status for anything it cannot read.

#include "ParamName.h"
#include "QtPrinters.h"
#include "RecordsetTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        write(QStringLiteral("funds.xml"), kFunds);
        write(QStringLiteral("broken.xml"), "<xml><s:Schema");
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    void write(const QString& name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static ToolRun run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("./qzrs"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_folder;
};

TEST_F(Qzrs, PrintsEveryRowWithTheFieldTypes) {
    const ToolRun result = run({path(QStringLiteral("funds.xml"))});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("jjdm (adVarWChar)")));
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("en_qyje (adNumeric)")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("000002 ")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(" 乙成长基金 ")));
    // Wide characters take two columns, so the third column lines up.
    EXPECT_EQ(qzrs::DisplayWidth(lines.at(1).left(lines.at(1).indexOf(QStringLiteral("20.5")))),
              qzrs::DisplayWidth(lines.at(2).left(lines.at(2).indexOf(QStringLiteral("100")))));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("(null)")));
    EXPECT_EQ(lines.at(4), QStringLiteral("(3 rows)"));
}

TEST_F(Qzrs, FiltersSortsAndNarrowsTheFields) {
    const ToolRun result =
        run({path(QStringLiteral("funds.xml")), QStringLiteral("--filter"),
             QStringLiteral("jjmc like '%基金%'"), QStringLiteral("--sort"), QStringLiteral("jjdm"),
             QStringLiteral("--fields"), QStringLiteral("JJDM")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("jjdm (adVarWChar)\n000001\n000002\n(2 rows)\n"));
}

struct Refusal {
    const char* name;
    QStringList arguments; // "@" stands for the test folder
    int status;
    QString message;
};

class QzrsRefuses : public Qzrs, public testing::WithParamInterface<Refusal> {};

TEST_P(QzrsRefuses, WithAClearMessage) {
    QStringList arguments;
    for (const QString& argument : GetParam().arguments)
        arguments.append(QString(argument).replace(u'@', m_folder.path()));
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.status, GetParam().status);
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
