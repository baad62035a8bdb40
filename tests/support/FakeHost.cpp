/*
 * Plays the host by installing lambdas as the host services and registering plain functions as
 * library procedures. The lambdas capture the instance, while the registered functions carry no
 * context and find it through g_current. Business calls and message boxes are recorded first, then
 * answered from a queue, with a fallback once that is empty. Because the services, the procedures
 * and g_current belong to the whole process, only one instance may live at a time; its destructor
 * takes them down again.
 */
#include "FakeHost.h"

#include "Dllinterface.h"
#include "HostProcs.h"
#include "sys/LibraryLookup.h"
#include "ui/TStrings.h"

#include <QDir>
#include <QWidget>

namespace qztest {

namespace {

FakeHost* g_current = nullptr;

// The name is recorded even when the test has no such dictionary; the lists are then filled from
// an empty one.
int fillDictionaryToItems(const char* dictName, vcl::TStrings* codes, vcl::TStrings* captions) {
    FakeHost* host = FakeHost::current();
    if (!host)
        return 0;
    const QString name = QString::fromUtf8(dictName);
    host->dictionaryFills.append(name);
    return qz::FillDictionaryLists(host->dictionaries.value(name), codes, captions);
}

void skinDialogForm(QWidget* form, int flag) {
    if (FakeHost* host = FakeHost::current())
        host->skinnedForms.append({form, flag});
}

vcl::TDateTime hostDatabaseDate() {
    FakeHost* host = FakeHost::current();
    return host ? host->databaseDate().value_or(0) : 0;
}

void registerProc(const char* library, const char* function, void* address) {
    qz::RegisterLibProc(QString::fromLatin1(library), QString::fromLatin1(function), address);
}

} // namespace

FakeHost::FakeHost() {
    g_current = this;
    qz::HostServices services;
    services.businessMethod = [this](const QString& service, const QString& params, QString& data,
                                     QString& error) {
        return runBusinessMethod(service, params, data, error);
    };
    services.currentUserID = [this] {
        return userId;
    };
    services.formGrant = [this](const QWidget*) {
        return formGrant;
    };
    services.bookGrant = [this](int accountSet) {
        return bookGrants.value(accountSet, 0);
    };
    services.dictionary = [this](const QString& name) {
        return dictionaries.value(name);
    };
    // Falls back to the current time, unlike the GetDatabaseDate procedure, which is registered
    // only while a date is set.
    services.databaseDate = [this] {
        return m_databaseDate.value_or(vcl::Now());
    };
    services.messageBox = [this](const QString& text, const QString& caption, int flags) {
        return showBox(text, caption, flags);
    };
    services.showWaitForm = [this](const QString&) {
        ++waitShown;
    };
    services.closeWaitForm = [this] {
        ++waitClosed;
    };
    qz::InstallHostServices(std::move(services));
    // Takes the place of a dialog's modal loop. A script leaves the queue before it runs, so a
    // dialog opened from inside a script gets the next one.
    m_modalDriver = std::make_unique<vcl::ScopedModalDriver>([this](QWidget* dialog) {
        m_dialogsShown.append(dialog->windowTitle());
        return m_dialogScripts.isEmpty() ? vcl::mrCancel : m_dialogScripts.takeFirst()(dialog);
    });
    setDictionaryFillAvailable(true);
    setSkinAvailable(true);
    setHostLibrariesOnDisk(false);
}

// The services hold lambdas that capture this object, so they are replaced before its members are
// destroyed.
FakeHost::~FakeHost() {
    setHostLibrariesOnDisk(true);
    m_modalDriver.reset();
    qz::InstallHostServices({});
    qz::ClearLibProcs();
    g_current = nullptr;
}

FakeHost* FakeHost::current() {
    return g_current;
}

void FakeHost::queueAnswer(const QString& service, Answer answer) {
    m_queued[service].append(std::move(answer));
}

void FakeHost::setAnswer(const QString& service, Answer answer) {
    m_standing.insert(service, std::move(answer));
}

QList<FakeHost::Call> FakeHost::callsOf(const QString& service) const {
    QList<Call> matching;
    for (const Call& call : m_calls)
        if (call.service == service)
            matching.append(call);
    return matching;
}

// Registering a null address takes the procedure away. hostDatabaseDate reads the date when it is
// called, not when it is registered.
void FakeHost::setDatabaseDate(std::optional<vcl::TDateTime> date) {
    m_databaseDate = date;
    registerProc(qz::kCommonLibrary, "GetDatabaseDate",
                 date ? reinterpret_cast<void*>(&hostDatabaseDate) : nullptr);
}

// The folder under the temp directory is never created here, so a lookup there finds no library.
void FakeHost::setHostLibrariesOnDisk(bool available) {
    vcl::SetHostLibraryFolder(
        available ? QString() : QDir::temp().filePath(QStringLiteral("qz-no-host-libraries")));
}

void FakeHost::setDictionaryFillAvailable(bool available) {
    registerProc(qz::kCommonLibrary, "FillDictionaryToItems",
                 available ? reinterpret_cast<void*>(&fillDictionaryToItems) : nullptr);
}

void FakeHost::setSkinAvailable(bool available) {
    registerProc(qz::kSkinLibrary, "SkinDialogForm",
                 available ? reinterpret_cast<void*>(&skinDialogForm) : nullptr);
}

// With A and B queued and C standing, four calls answer A, B, C, C. With nothing set, a default
// Answer gives result 0. The call is recorded before an answer is chosen, so unanswered services
// show up in calls() too.
int FakeHost::runBusinessMethod(const QString& service, const QString& params, QString& data,
                                QString& error) {
    m_calls.append({service, params});
    QList<Answer>& queue = m_queued[service];
    const Answer answer = queue.isEmpty() ? m_standing.value(service) : queue.takeFirst();
    data = answer.data;
    error = answer.error;
    return answer.result;
}

int FakeHost::showBox(const QString& text, const QString& caption, int flags) {
    m_boxes.append({text, caption, flags});
    return m_boxAnswers.isEmpty() ? 1 : m_boxAnswers.takeFirst();
}

} // namespace qztest
