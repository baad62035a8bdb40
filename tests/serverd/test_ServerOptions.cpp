// The host's choice of its server side: an application server from --server or [Host]
// Server= with its certificate settings, and the embedded services when a database is named on
// the command line.

#include "HostOptions.h"
#include "ParamName.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One scenario: the arguments and the ini text go in, the other members are expected. In a row
// that is not accepted, the last three are never compared.
struct ServerCase {
    std::string name;
    QStringList arguments;
    QByteArray ini;
    bool accepted;
    QString server;
    QString caFile;
    QString fingerprint;
};

class ServerOptions : public testing::TestWithParam<ServerCase> {};

TEST_P(ServerOptions, ComeFromTheCommandLineOverTheIniFile) {
    const ServerCase& row = GetParam();
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("qzhost.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.ini);
    file.close();
    QString error;
    const auto options = qzhost::ParseHostOptions(row.arguments, ini, &error);
    ASSERT_EQ(options.has_value(), row.accepted) << error.toStdString();
    // A refusal must explain itself. The return is needed because the comparisons below would
    // dereference an empty optional.
    if (!options) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(options->server, row.server);
    EXPECT_EQ(options->serverCaFile, row.caFile);
    EXPECT_EQ(options->serverFingerprint, row.fingerprint);
}

// Must stay above kCases: both are initialised at run time in the order they stand, and the table
// copies this value.
const QByteArray kIni = "[Host]\nServer=https://app:8443\nServerCaFile=/etc/qz/ca.pem\n"
                        "ServerFingerprint=AB:CD\n";

// With kIni, --server, --server-ca and --server-fingerprint replace all three file values. --db
// alone empties the server but leaves the file's CA and fingerprint in place. So --db beats a
// server named in the file, while --db and --server together on the command line are refused.
const ServerCase kCases[] = {
    {"NoneGiven", {}, {}, true, {}, {}, {}},
    {"FromTheIniFile", {}, kIni, true, "https://app:8443", "/etc/qz/ca.pem", "AB:CD"},
    {"TheCommandLineWins",
     {"--server", "https://other:9443", "--server-ca", "/tmp/ca.pem", "--server-fingerprint", "EF"},
     kIni,
     true,
     "https://other:9443",
     "/tmp/ca.pem",
     "EF"},
    {"ADatabaseOnTheCommandLineMeansTheEmbeddedServices",
     {"--db", "/tmp/own.sqlite"},
     kIni,
     true,
     {},
     "/etc/qz/ca.pem",
     "AB:CD"},
    {"ACallThroughTheServer",
     {"call", "QZTOVRIN_PLUS_LIST", "<param/>", "--user", "lisi", "--server", "https://app:1"},
     {},
     true,
     "https://app:1",
     {},
     {}},
    {"BothADatabaseAndAServer",
     {"--db", "/tmp/own.sqlite", "--server", "https://app:8443"},
     {},
     false,
     {},
     {},
     {}},
    {"AServerWithoutItsValue", {"--server"}, {}, false, {}, {}, {}},
};

// GoogleTest needs the generated names to be unique and made of letters and digits, which binds
// the name of a new row.
INSTANTIATE_TEST_SUITE_P(CommandLines, ServerOptions, testing::ValuesIn(kCases),
                         qztest::ParamName());

} // namespace
