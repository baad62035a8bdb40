// The server's settings file: it holds the database's credentials, so it is refused unless it
// is the running user's own and closed to everyone else; its values are checked.

#include "ServerSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test writes an ini text with chosen permissions into a temporary folder, passes its path to
// ReadServerSettings, and checks either the values read or the exact complaint. A refusal is an
// empty result plus a message in `error`, so a result is asserted before it is dereferenced. The
// folder matters beyond cleanup: relative file names in the settings are expected to resolve
// against it. PlainSwitch inherits the same write-then-read path and runs it over a table of
// spellings.
class SettingsFile : public testing::Test {
protected:
    // The file name is fixed, so a second call in one test replaces the earlier text. Permissions
    // are set after closing because truncating an existing file keeps its old mode. They need
    // WriteOwner if the test is to write again.
    QString write(const QByteArray& text, QFile::Permissions permissions) {
        const QString path = m_folder.filePath(QStringLiteral("qzserverd.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    QTemporaryDir m_folder;
};

// Mode 0600, the base to which the refusal test adds one further bit at a time.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

TEST_F(SettingsFile, IsReadWhenOnlyItsOwnerMayReadIt) {
    const QString path = write("[Database]\nUrl=store.sqlite\n[Listen]\nPort=9443\n"
                               "[Server]\nKeepAliveSeconds=7\nWriteTimeoutSeconds=600\n"
                               "TrustedProxies=10.0.0.0/8, ::1\n"
                               "[Sessions]\nIdleMinutes=5\n",
                               kOwnerOnly);
    QString error;
    const auto settings = qzserverd::ReadServerSettings(path, &error);
    ASSERT_TRUE(settings) << error.toStdString();
    // The relative name is taken from the settings file's folder, not from the working directory.
    EXPECT_EQ(settings->databaseUrl, m_folder.filePath(QStringLiteral("store.sqlite")));
    EXPECT_EQ(settings->port, 9443);
    // Minutes in the file become seconds in the settings: 5 * 60 = 300.
    EXPECT_EQ(settings->sessions.idleSeconds, 300);
    // The text names no certificate, so this is the default, placed beside the settings file too.
    EXPECT_EQ(settings->certificateFile, m_folder.filePath(QStringLiteral("server.crt")));
    EXPECT_FALSE(settings->plain);
    EXPECT_EQ(settings->keepAliveSeconds, 7);
    EXPECT_EQ(settings->writeTimeoutSeconds, 600);
    EXPECT_TRUE(settings->trustedProxies.contains(QStringLiteral("10.2.3.4")));
    EXPECT_TRUE(settings->trustedProxies.contains(QStringLiteral("::1")));
    EXPECT_FALSE(settings->trustedProxies.contains(QStringLiteral("11.0.0.1")));
}

TEST_F(SettingsFile, TrustsNoProxyUnlessTold) {
    QString error;
    const auto settings =
        qzserverd::ReadServerSettings(write("[Database]\nUrl=x.db\n", kOwnerOnly), &error);
    ASSERT_TRUE(settings) << error.toStdString();
    // These three are the defaults that apply when the [Server] section is absent.
    EXPECT_TRUE(settings->trustedProxies.isEmpty());
    EXPECT_EQ(settings->keepAliveSeconds, 5);
    EXPECT_EQ(settings->writeTimeoutSeconds, 120);
}

TEST_F(SettingsFile, IsRefusedWhenOthersMayReadOrWriteIt) {
    for (const QFile::Permissions open :
         {kOwnerOnly | QFile::ReadGroup, kOwnerOnly | QFile::ReadOther,
          kOwnerOnly | QFile::WriteOther}) {
        const QString path = write("[Database]\nUrl=postgresql://qz:secret@db/qz\n", open);
        QString error;
        EXPECT_FALSE(qzserverd::ReadServerSettings(path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("可被其他用户读写"))) << error.toStdString();
        // The password in the Url must not leak into a message that may end up in a log.
        EXPECT_FALSE(error.contains(QStringLiteral("secret")));
    }
}

// One `error` is reused throughout; the exact comparisons also show that each refusal replaces the
// former text instead of appending to it.
TEST_F(SettingsFile, NamesTheValueOutOfRange) {
    QString error;
    EXPECT_FALSE(qzserverd::ReadServerSettings(
        write("[Database]\nUrl=x.db\n[Server]\nWorkers=0\n", kOwnerOnly), &error));
    EXPECT_EQ(error, QStringLiteral("设置 [Server] Workers=0 无效：应为 1 到 1024 之间的整数"));
    EXPECT_FALSE(qzserverd::ReadServerSettings(write("[Listen]\nPort=1\n", kOwnerOnly), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("缺少 [Database] Url"))) << error.toStdString();
    EXPECT_FALSE(qzserverd::ReadServerSettings(
        write("[Database]\nUrl=x.db\n[Server]\nKeepAliveSeconds=0\n", kOwnerOnly), &error));
    EXPECT_EQ(error,
              QStringLiteral("设置 [Server] KeepAliveSeconds=0 无效：应为 1 到 3600 之间的整数"));
    EXPECT_FALSE(qzserverd::ReadServerSettings(
        write("[Database]\nUrl=x.db\n[Server]\nWriteTimeoutSeconds=3601\n", kOwnerOnly), &error));
    EXPECT_EQ(error, QStringLiteral(
                         "设置 [Server] WriteTimeoutSeconds=3601 无效：应为 1 到 3600 之间的整数"));
    // The first entry is valid, so the message has to single out the second.
    EXPECT_FALSE(qzserverd::ReadServerSettings(
        write("[Database]\nUrl=x.db\n[Server]\nTrustedProxies=10.0.0.1,gateway\n", kOwnerOnly),
        &error));
    EXPECT_EQ(error,
              QStringLiteral(
                  "设置 [Server] TrustedProxies 中的 \"gateway\" 无效：不是 IPv4 或 IPv6 地址"));
    EXPECT_FALSE(qzserverd::ReadServerSettings(m_folder.filePath("missing.ini"), &error));
}

struct SwitchCase {
    const char* name;
    const char* text;
    std::optional<bool> plain; // nothing: refused
};

// SettingsFile already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlainSwitch : public SettingsFile, public testing::WithParamInterface<SwitchCase> {};

TEST_P(PlainSwitch, IsReadOrRefusedWithItsValue) {
    const SwitchCase& row = GetParam();
    const QByteArray text = QByteArray("[Database]\nUrl=x.db\n[Listen]\nPlain=") + row.text + "\n";
    QString error;
    const auto settings = qzserverd::ReadServerSettings(write(text, kOwnerOnly), &error);
    // This asks whether a value is present, not whether it is true: rows expecting `false` go on
    // to the comparison below.
    if (!row.plain) {
        EXPECT_FALSE(settings);
        EXPECT_EQ(error, QStringLiteral("设置 [Listen] Plain=%1 无效：应为 1 或 0（on/off、"
                                        "true/false、yes/no）")
                             .arg(QLatin1String(row.text)));
        return;
    }
    ASSERT_TRUE(settings) << error.toStdString();
    EXPECT_EQ(settings->plain, *row.plain);
}

// "TRUE" and "Off" show that case is ignored. An empty value reads as off, whereas "2" is refused
// although it is a nonzero number.
INSTANTIATE_TEST_SUITE_P(
    Values, PlainSwitch,
    testing::Values(SwitchCase{"One", "1", true}, SwitchCase{"On", "on", true},
                    SwitchCase{"TrueInCapitals", "TRUE", true}, SwitchCase{"Yes", "yes", true},
                    SwitchCase{"Zero", "0", false}, SwitchCase{"Off", "Off", false},
                    SwitchCase{"Empty", "", false}, SwitchCase{"Misspelt", "onn", std::nullopt},
                    SwitchCase{"Two", "2", std::nullopt}),
    [](const testing::TestParamInfo<SwitchCase>& row) { return std::string(row.param.name); });

} // namespace
