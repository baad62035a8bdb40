/*
 * Builds a small login form and checks its input against an OperatorLink. The OK button leads to
 * tryLogin instead of closing the dialog, so only a successful login accepts it, while a failure
 * shows the reason and waits for another attempt. Execute runs the dialog and reports the outcome.
 */
#include "LoginDialog.h"

#include "ui/ModalDriver.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qzhost {

// `session` is kept by reference and must outlive the dialog.
LoginDialog::LoginDialog(OperatorLink& session, const QString& user, QWidget* parent)
    : QDialog(parent), m_session(session), m_user(new QLineEdit(user, this)),
      m_password(new QLineEdit(this)), m_message(new QLabel(this)) {
    setWindowTitle(QStringLiteral("登录"));
    m_user->setObjectName(QStringLiteral("edtUser"));
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("操作员："), m_user);
    fields->addRow(QStringLiteral("密码："), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::tryLogin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

bool LoginDialog::Execute() {
    vcl::ShowModal(this);
    // Both conditions count: cancelling answers false even if the link was already logged in.
    return result() == QDialog::Accepted && m_session.isLoggedIn();
}

void LoginDialog::tryLogin() {
    QString error;
    // Spaces around the login name are dropped, but the password is passed exactly as typed.
    if (m_session.login(m_user->text().trimmed(), m_password->text(), &error)) {
        accept();
        return;
    }
    m_message->setText(error);
    // The user name stays, so only the password has to be typed again.
    m_password->clear();
    m_password->setFocus();
}

} // namespace qzhost
