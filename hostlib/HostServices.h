#pragma once
// HostServices: what the host application supplies to the host library, and through it to
// every module: its server side, the operator, rights, dictionaries, message boxes and the wait
// notice. The host installs one set at start-up; tests install a scripted one.
//
// Every member may be left empty. The host library then falls back as each caller documents:
// a business method fails with an error text, rights are 0, a dictionary is empty, message boxes
// and the wait notice are shown by the host library itself.

#include "sys/TDateTime.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace vcl {
class TStrings;
}

namespace qz {

/// One entry of a host dictionary: a stored code and its caption.
struct DictionaryEntry {
    QString code;
    QString caption;
};

struct HostServices {
    /// Runs a named business method. Answers a negative value on failure (with `error` set or
    /// left empty) and zero or more on success (with the result record set as XML in `data`).
    std::function<int(const QString& service, const QString& params, QString& data, QString& error)>
        businessMethod;
    /// The logged-in operator's number.
    std::function<int()> currentUserID;
    /// Rights bits of the operator on a window: 1 edit (also add and withdraw), 2 delete,
    /// 4 review.
    std::function<int(const QWidget* window)> formGrant;
    /// Rights bits of the operator on one account set, bits as for formGrant.
    std::function<int(int accountSet)> bookGrant;
    /// A host dictionary by name ("用户账套" the operator's account sets, "用户列表" the users,
    /// "基金账套", "管理账套"), in the host's order.
    std::function<QList<DictionaryEntry>(const QString& name)> dictionary;
    /// The database server's current date and time.
    std::function<vcl::TDateTime()> databaseDate;
    /// The review mode a module's window starts in (3 off, anything else on), by module name.
    std::function<int(const QString& module)> reviewMode;
    /// Shows a modal message box; flags and answer as the Windows message box (1 = OK).
    std::function<int(const QString& text, const QString& caption, int flags)> messageBox;
    /// Shows or removes the host's modeless wait notice.
    std::function<void(const QString& text)> showWaitForm;
    std::function<void()> closeWaitForm;
};

/// Puts `entries` into `codes` and `captions` (either may be null), index by index from the
/// start, replacing what they held; answers the number of entries.
int FillDictionaryLists(const QList<DictionaryEntry>& entries, vcl::TStrings* codes,
                        vcl::TStrings* captions);

/// Installs the services every later call uses; replaces the previous set.
void InstallHostServices(HostServices services);
/// The installed services (an empty set before any install).
const HostServices& InstalledHostServices();

} // namespace qz
