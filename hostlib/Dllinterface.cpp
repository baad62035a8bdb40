/*
 * Forwards module calls to the services the host has installed and resolves library procedures by
 * name. The services are looked up at each call, so a later installation takes effect at once, and
 * an absent one gives an error or 0.
 */
#include "Dllinterface.h"

#include "HostServices.h"
#include "data/AdoXml.h"
#include "sys/LibraryLookup.h"

#include <QHash>
#include <QPair>

namespace qz {

namespace {

using ProcKey = QPair<QString, QString>;

/// Library names compare without regard to case, as the host's file system does.
ProcKey procKey(const QString& library, const QString& function) {
    // Only the library name is folded: "QzSkin" and "qzskin" share an entry, while function names
    // stay case-sensitive.
    return {library.toLower(), function};
}

QHash<ProcKey, void*>& registeredProcs() {
    static QHash<ProcKey, void*> procs;
    return procs;
}

} // namespace

int BussinessMethod(const QString& service, const QString& params, QString& data, QString& error) {
    // Clearing first keeps an earlier call's result or reason from being taken for this one's.
    data.clear();
    error.clear();
    const auto& call = InstalledHostServices().businessMethod;
    if (!call) {
        error = QStringLiteral("没有连接到服务器，无法执行业务方法 %1").arg(service);
        return -1;
    }
    return call(service, params, data, error);
}

int BussinessMethod(const std::string& service, const std::string& params, std::string& data,
                    std::string& error) {
    QString wideData;
    QString wideError;
    const int result = BussinessMethod(QString::fromStdString(service),
                                       QString::fromStdString(params), wideData, wideError);
    // Both texts are copied back whatever the result, since a negative one has its reason in
    // `error`.
    data = wideData.toStdString();
    error = wideError.toStdString();
    return result;
}

ado::RecordsetPtr XmlToRecordSet(const QString& xml, QString* reason) {
    return ado::XmlToRecordset(xml, reason);
}

int CurrentUserID() {
    const auto& call = InstalledHostServices().currentUserID;
    return call ? call() : 0;
}

int GetFormGrantFunc(const QWidget* window) {
    const auto& call = InstalledHostServices().formGrant;
    return call ? call(window) : 0;
}

void* GetLibProcAddress(const QString& library, const QString& function) {
    // A registered address wins over the library's own; null here means not registered, as
    // RegisterLibProc stores no null.
    if (void* registered = registeredProcs().value(procKey(library, function), nullptr))
        return registered;
    return vcl::ProcAddress(library, function);
}

// A null `address` removes the entry, after which GetLibProcAddress asks the library again.
void RegisterLibProc(const QString& library, const QString& function, void* address) {
    if (address)
        registeredProcs().insert(procKey(library, function), address);
    else
        registeredProcs().remove(procKey(library, function));
}

void ClearLibProcs() {
    registeredProcs().clear();
}

} // namespace qz
