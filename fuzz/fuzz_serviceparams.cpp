// Feeds parameter documents to every business service, as an operator of the test seed, on a
// real SQLite store.
// Input: the operator's login on the first line ("maker", "checker", … of
// tests/server/data/test_seed.json; an unknown one acts as operator 1), the document after it.
//
// Each service runs the document in a transaction of its own that is rolled back afterwards,
// so every input meets the seeded store. Promises:
// - a service answers or refuses with a ServiceError, whose reason is non-empty, bounded, and
//   holds no control character or direction override (outside text is quoted escaped); the
//   database never fails on what a client sends, and nothing else is thrown;
// - a document holding a C0 control character other than tab, LF and CR, as it is, is refused by
//   every service.

#include "FuzzSupport.h"
#include "backend/Transaction.h"
#include "qzserver/Database.h"
#include "qzserver/DemoSeed.h"
#include "services/Directory.h"
#include "services/RecordStore.h"
#include "services/ServiceError.h"
#include "services/TovrinServices.h"

#include <QDir>
#include <memory>
#include <unistd.h>

namespace {

const char* const kServices[] = {
    "QZTOVRIN_PLUS_LIST", "QZTOVRIN_PLUS_VIEW",        "QZTOVRIN_PLUS_ADD",
    "QZTOVRIN_PLUS_EDIT", "QZTOVRIN_PLUS_DEL",         "QZTOVRIN_PLUS_VERIFY",
    "QZTOVRIN_PLUS_UNDO", "QZTOVRIN_PLUS_GetFundCode", "GetZTMC_List_Trade",
};

/// The seeded store, made once per process in a temporary file.
qzserver::Database& store() {
    static const std::unique_ptr<qzserver::Database> database = [] {
        const QString path =
            QDir::temp().filePath(QStringLiteral("qz-fuzz-services-%1.db").arg(::getpid()));
        QFile::remove(path);
        QString error;
        std::unique_ptr<qzserver::Database> opened = qzserver::Database::open(path, &error);
        qzfuzz::check(opened != nullptr, "the fuzz store opens", error);
        qzfuzz::check(qzserver::loadSeed(*opened, QStringLiteral(QZ_TEST_SEED_FILE),
                                         qzserver::PasswordCost::Minimal, &error),
                      "the fuzz store is seeded", error);
        return opened;
    }();
    return *database;
}

bool hasForbiddenControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return true;
    }
    return false;
}

bool isUnsafeInAMessage(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
           (u >= 0x2028 && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

void checkReason(const QString& reason, const char* service) {
    qzfuzz::check(!reason.isEmpty(), "a refusal says why", QString::fromLatin1(service));
    qzfuzz::check(reason.size() < 400, "a refusal is short", reason);
    for (const QChar c : reason)
        qzfuzz::check(!isUnsafeInAMessage(c), "a refusal shows no control character", reason);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qzfuzz::ProbedInput input = qzfuzz::splitProbe(data, size, 1);
    const QString params = QString::fromUtf8(input.body);
    qzserver::Database& database = store();
    qzserver::Connection& connection = database.connection();
    qzserver::Directory directory(connection);
    qzserver::RecordStore records(connection);

    int user = 1;
    if (const auto found =
            qzserver::inTransaction(connection, qzserver::TransactionMode::Read,
                                    [&] { return directory.findLogin(input.probe[0]); }))
        user = found->who.id;

    const bool mustBeRefused = hasForbiddenControl(params);
    for (const char* name : kServices) {
        const qzserver::ServiceEntry* service = qzserver::findService(QString::fromLatin1(name));
        qzfuzz::check(service != nullptr, "every service is known", QString::fromLatin1(name));
        connection.begin(qzserver::TransactionMode::Write);
        try {
            qzserver::ServiceContext context{connection, directory, records, user,
                                             directory.utcNow()};
            service->run(context, params);
            qzfuzz::check(!mustBeRefused, "a control character refuses the document",
                          QString::fromLatin1(name));
        } catch (const qzserver::ServiceError& refusal) {
            checkReason(refusal.reason(), name);
        } catch (const qzserver::DatabaseError& failure) {
            qzfuzz::fail("the database fails on a client's document",
                         QString::fromLatin1(name) + u' ' + QString::fromUtf8(failure.what()));
        } catch (const std::exception& failure) {
            qzfuzz::fail("a service throws something other than a refusal",
                         QString::fromLatin1(name) + u' ' + QString::fromUtf8(failure.what()));
        }
        connection.rollback();
    }
    return 0;
}
