#pragma once
// The performance-fee record's services: their names, parameter documents, failure boxes and
// result record sets. Every screen of the module that reads or writes a record goes through
// here; the record itself lives on the host's server side.

#include "data/Decimal.h"
#include "data/Recordset.h"
#include "sys/TDateTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace tovrin {

// ---- Records -------------------------------------------------------------------------------

/// The fields the list service returns, in their usual order (names match without regard to
/// case).
extern const QStringList kListFields;
/// The fields the query service returns for the editor.
extern const QStringList kQueryFields;

/// The field of list and query rows that holds the stamp of a pending version: what review and
/// withdrawal send back as `Stamp`, so that the server applies exactly the version the operator
/// listed or viewed (Null on rows of current versions).
inline constexpr const char* kStampField = "vc_stamp";

/// Modification flag `l_xgbz` of a record version: 1 the current, reviewed version; above 1 a
/// pending version (2 addition, 3 modification, 4 deletion).
enum ModificationFlag : int { xgCurrent = 1, xgAddition = 2, xgModification = 3, xgDeletion = 4 };
/// Record-set filters that pick a version out of a query result.
inline constexpr const char* kPendingVersionFilter = "l_xgbz>1";
inline constexpr const char* kCurrentVersionFilter = "l_xgbz=1";

// ---- Services ------------------------------------------------------------------------------

enum class Service { List, View, Add, Edit, Delete, Verify, Undo, GetFundCode, AccountSetName };

/// A service's name and how its failures are shown.
struct ServiceInfo {
    QString name;
    QString caption;
    int flags;
    /// Whether a failure with an empty error text still shows a box.
    bool showsEmptyError;
};
const ServiceInfo& InfoOf(Service service);

/// The outcome of one business method: `code` below 0 is a failure, else a success with the
/// result record set as XML in `data` (for an addition, `code` is the new record's key).
struct ServiceResult {
    int code = -1;
    QString data;
    bool succeeded() const { return code >= 0; }
};

/// Runs `service` with the parameter document `params`. A failure shows its error text in a
/// message box with the service's caption and flags (an empty text only where the service says
/// so).
ServiceResult CallService(Service service, const QString& params);
/// The fund codes of an account set, through the narrow-text business method.
ServiceResult CallFundCodeService(int accountSet);
/// The record set in a successful result; null when the text holds none.
ado::RecordsetPtr ResultRecordset(const ServiceResult& result);

// ---- Parameter documents -------------------------------------------------------------------

/// "1" when review is on, "0" when it is off.
QString VerifyText(bool reviewOn);

/// The list parameter document: `start` (or "<param/>" when empty) with `FundID` and `Verify`
/// set. Answers empty when `start` is not a document.
QString ListParams(const QString& start, const QString& fundId, bool reviewOn);

/// What the editor opens a record for, as the query service is told with review on.
enum class ViewAction { View, Edit };
/// "<Params ItemID Verify [Action]/>"; `Action` only with review on.
QString ViewParams(const QVariant& itemId, bool reviewOn, ViewAction action);

/// The values the editor sends for an addition or a change. The amounts travel by their exact
/// decimal digits, so that an amount read from a record goes back digit for digit.
struct RecordValues {
    QString ztbh;
    QString type;
    vcl::TDateTime cqrq = 0;
    vcl::TDateTime djrq = 0;
    QString fundcode;
    ado::Decimal dwsqje;
    ado::Decimal qyfe;
    ado::Decimal qyje;
};
/// "<param ItemID ztbh type cqrq djrq fundcode dwsqje qyfe qyje Verify/>"; ItemID 0 for an
/// addition.
QString SaveParams(const QVariant& itemId, const RecordValues& values, bool reviewOn);

/// "<Params ItemID Stamp/>": review (the editor's single review) or withdrawal of the pending
/// version with `stamp`, as the list or the editor holds it in kStampField.
QString ReviewParams(const QVariant& itemId, const QString& stamp);

/// "<Param ztbh="n" />", the fund-code query of an account set.
QString FundCodeParams(int accountSet);
/// "<param ZTBH/>", the account-set name query; `fundId` is the list's FundID text.
QString AccountSetNameParams(const QString& fundId);

// ---- Per-record batches --------------------------------------------------------------------

/// Runs one of the per-record services (delete, review, withdraw) for several records with one
/// document whose `ItemID` is overwritten before each call, so that every call carries exactly
/// one key. Stops at the first failure (shown as the service says); records handled before it
/// stay handled.
class RecordBatch {
public:
    /// `verify` is set once, before the first call, when given (the delete service takes it).
    RecordBatch(Service service, std::optional<bool> verify);

    /// Sends the service once per key, in order; answers how many calls succeeded. Review and
    /// withdrawal give in `stamps` each record's stamp as listed (kStampField), parallel to
    /// `keys`; every call then carries its record's `Stamp` after the `ItemID`.
    int Run(const QVariantList& keys, const QStringList& stamps = {});

private:
    Service m_service;
    std::optional<bool> m_verify;
};

} // namespace tovrin
