#pragma once
// LoginDialog: asks for the operator and password and checks them against the server side. It
// stays open on a wrong password, with the reason shown, until the operator gets in or gives
// up.

#include "OperatorLink.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qzhost {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    /// A dialog that logs in to `session`, with `user` filled in when given.
    LoginDialog(OperatorLink& session, const QString& user, QWidget* parent = nullptr);

    /// Runs the dialog through the modal driver; answers whether an operator logged in.
    bool Execute();

private:
    void tryLogin();

    OperatorLink& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLabel* m_message;
};

} // namespace qzhost
