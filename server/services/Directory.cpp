/*
 * Answers questions about operators, account sets, funds and rights, each with a query on the
 * shared connection. Nothing is cached, so a changed right shows at the next call. No method opens
 * a transaction: a caller that needs several answers from the same state must hold one itself. The
 * methods report rights and do not enforce them, except that the account-set dictionaries list
 * only what the operator has been granted.
 */
#include "services/Directory.h"

namespace qzserver {

// Does not check the password; it hands the stored hash to the caller for that. The login name in
// the result is the argument, which the query has matched.
std::optional<Directory::Login> Directory::findLogin(const QString& login) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT l_id, vc_name, vc_pwhash FROM qz_user WHERE vc_login = ?"));
    statement->bind(1, login);
    if (!statement->step())
        return std::nullopt;
    return Login{{int(statement->integer(0)), login, statement->text(1)}, statement->text(2)};
}

QString Directory::operatorName(int id) {
    const auto statement =
        m_connection.prepare(QStringLiteral("SELECT vc_name FROM qz_user WHERE l_id = ?"));
    statement->bind(1, id);
    return statement->step() ? statement->text(0) : QString::number(id);
}

// Nothing and 0 differ: a row with 0 means that the operator sees the account set but has no
// further rights there, so callers must test for a value before looking at the bits.
std::optional<int> Directory::bookGrant(int user, int accountSet) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT l_grant FROM qz_book_grant WHERE l_user = ? AND l_ztbh = ?"));
    statement->bind(1, user);
    statement->bind(2, accountSet);
    if (!statement->step())
        return std::nullopt;
    return int(statement->integer(0));
}

// Here a missing row and a recorded 0 come to the same, unlike in bookGrant.
int Directory::formGrant(int user, const QString& window) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT l_grant FROM qz_form_grant WHERE l_user = ? AND vc_form = ?"));
    statement->bind(1, user);
    statement->bind(2, window);
    return statement->step() ? int(statement->integer(0)) : 0;
}

// Takes no operator and so says nothing about visibility; that is bookGrant's answer.
std::optional<Directory::Book> Directory::book(int accountSet) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT vc_name, l_kind, l_review FROM qz_book WHERE l_ztbh = ?"));
    statement->bind(1, accountSet);
    if (!statement->step())
        return std::nullopt;
    return Book{statement->text(0), int(statement->integer(1)), statement->integer(2) != 0};
}

// The fund code is looked up together with the account set, so a fund that belongs only to another
// account set gives false.
bool Directory::fundBelongs(int accountSet, const QString& fundCode) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT 1 FROM qz_fund WHERE l_ztbh = ? AND vc_fundcode = ?"));
    statement->bind(1, accountSet);
    statement->bind(2, fundCode);
    return statement->step();
}

QList<CodeCaption> Directory::dictionary(int user, const QString& name) {
    if (name == kUserBooks)
        return books(user, std::nullopt);
    // 1 and 2 are the values of l_kind for fund books and managed accounts.
    if (name == kFundBooks)
        return books(user, 1);
    if (name == kManagedBooks)
        return books(user, 2);
    QList<CodeCaption> entries;
    // The operator list is the same for every user; `user` narrows only the account-set
    // dictionaries above.
    if (name == kUserList) {
        const auto statement =
            m_connection.prepare(QStringLiteral("SELECT l_id, vc_name FROM qz_user ORDER BY l_id"));
        while (statement->step())
            entries.append({QString::number(statement->integer(0)), statement->text(1)});
    }
    return entries;
}

// The join on qz_book_grant drops account sets for which the operator has no row. A missing kind
// is bound as 0, which makes the first condition true for every row; with kind 2 it is false and
// l_kind decides. The placeholders are positional, so the value is bound twice.
QList<CodeCaption> Directory::books(int user, std::optional<int> kind) {
    const auto statement = m_connection.prepare(
        QStringLiteral("SELECT b.l_ztbh, b.vc_name FROM qz_book b"
                       " JOIN qz_book_grant g ON g.l_ztbh = b.l_ztbh AND g.l_user = ?"
                       " WHERE ? = 0 OR b.l_kind = ?"
                       " ORDER BY b.l_ztbh"));
    statement->bind(1, user);
    statement->bind(2, kind.value_or(0));
    statement->bind(3, kind.value_or(0));
    QList<CodeCaption> entries;
    while (statement->step())
        entries.append({QString::number(statement->integer(0)), statement->text(1)});
    return entries;
}

// The expression is SQL text that the connection supplies for its engine, so it is joined into the
// statement; a bound value would come back as plain text. Taking the time from the database gives
// all servers in front of it one clock.
QString Directory::localNow() {
    const auto statement =
        m_connection.prepare(QStringLiteral("SELECT ") + m_connection.localNowExpression());
    return statement->step() ? statement->text(0) : QString();
}

// Works as localNow does, with the connection's UTC expression; an empty text if the query yields
// no row.
QString Directory::utcNow() {
    const auto statement =
        m_connection.prepare(QStringLiteral("SELECT ") + m_connection.utcNowExpression());
    return statement->step() ? statement->text(0) : QString();
}

} // namespace qzserver
