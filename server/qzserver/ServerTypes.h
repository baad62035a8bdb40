#pragma once
// The small value types of the server's public interface.

#include <QString>
#include <QStringView>

namespace qzserver {

/// A logged-in operator.
struct Operator {
    int id = 0;    // the operator's number (CurrentUserID; vc_llr and VC_FHR hold it as text)
    QString login; // the name typed at login
    QString name;  // the name shown, as the "用户列表" dictionary gives it
};

/// One entry of a dictionary: the stored code and its caption.
struct CodeCaption {
    QString code;
    QString caption;

    friend bool operator==(const CodeCaption&, const CodeCaption&) = default;
};

/// The dictionaries a session answers (Session::dictionary).
/// The operator's account sets: every account set the operator may see (code the account-set
/// number, caption its name), in number order.
inline constexpr QStringView kUserBooks = u"用户账套";
/// Every operator (code the operator's number, caption the name), in number order.
inline constexpr QStringView kUserList = u"用户列表";
/// The operator's account sets that are a fund's own books (kind 1), as for kUserBooks.
inline constexpr QStringView kFundBooks = u"基金账套";
/// The operator's account sets that are managed accounts (kind 2), as for kUserBooks.
inline constexpr QStringView kManagedBooks = u"管理账套";

/// Rights bits, per account set and per window.
enum Grant : int { grantEdit = 1, grantDelete = 2, grantReview = 4 };

/// Negative results of Session::businessMethod.
enum ServiceResult : int {
    resultRefused = -1, ///< the request was refused: bad parameters, rights, review rules
    resultFailed = -2,  ///< the database failed or was busy; the request may be tried again
};

} // namespace qzserver
