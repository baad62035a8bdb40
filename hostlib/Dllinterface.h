#pragma once
// Dllinterface: the host's server access, operator identity, rights and library look-up as the
// module calls them. Each call goes to the host services the host installed (HostServices.h).

#include "data/Recordset.h"

#include <QString>
#include <string>

class QWidget;

namespace qz {

/// Runs a business method on the host's server side. A negative answer is a failure whose
/// reason is in `error` (which may be empty); zero or more is a success with the result record
/// set as XML text in `data`. Without a host server the call fails with an error text.
int BussinessMethod(const QString& service, const QString& params, QString& data, QString& error);
/// The narrow-text form: texts travel as UTF-8 bytes.
int BussinessMethod(const std::string& service, const std::string& params, std::string& data,
                    std::string& error);

/// The record set in a business method's result text (the ADO XML persistence format); null
/// when the text holds none, with the reason in `reason` when given.
ado::RecordsetPtr XmlToRecordSet(const QString& xml, QString* reason = nullptr);

/// The logged-in operator's number; 0 without a host.
int CurrentUserID();

/// Rights bits of the operator on a window: 1 edit (also add and withdraw), 2 delete,
/// 4 review; 0 without a host.
int GetFormGrantFunc(const QWidget* window);

/// The address of `function` in the host library `library` (a name such as "qzCommon.dll"):
/// a procedure registered under that pair, else the function exported by the library found
/// beside the host executable; null when neither exists, and the caller skips the service.
void* GetLibProcAddress(const QString& library, const QString& function);

/// Makes `address` answer GetLibProcAddress(library, function), ahead of any library on disk;
/// a null address removes the entry. Hosts and tests install their procedures so.
void RegisterLibProc(const QString& library, const QString& function, void* address);
/// Removes every registered procedure.
void ClearLibProcs();

} // namespace qz
