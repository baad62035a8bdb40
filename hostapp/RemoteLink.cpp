/*
 * Translates the host's operator calls into ServerClient calls and keeps the profile fetched at
 * login. Rights and dictionaries are answered from that copy without a request, while business
 * methods and the database date go to the client each time. The copy counts only while the client
 * is signed in, so a profile still held after the session ended gives 0 or an empty list.
 */
#include "RemoteLink.h"

namespace qzhost {

std::unique_ptr<RemoteLink> RemoteLink::create(const qzprotocol::ServerEndpoint& endpoint,
                                               QString* error) {
    auto client = qzprotocol::ServerClient::create(endpoint, error);
    if (!client)
        return nullptr;
    return std::unique_ptr<RemoteLink>(new RemoteLink(std::move(client)));
}

std::optional<qzserver::Operator> RemoteLink::login(const QString& login, const QString& password,
                                                    QString* error) {
    const auto who = m_client->signIn(login, password, error);
    if (!who)
        return std::nullopt;
    m_profile = m_client->profile(error);
    // A sign-in without a profile is undone, so that nobody stays logged in with unknown rights.
    if (!m_profile) {
        m_client->signOut();
        return std::nullopt;
    }
    return qzserver::Operator{who->id, who->login, who->name};
}

void RemoteLink::logout() {
    m_client->signOut();
    m_profile.reset();
}

std::optional<qzserver::Operator> RemoteLink::currentOperator() const {
    const auto who = m_client->signedInOperator();
    if (!who)
        return std::nullopt;
    return qzserver::Operator{who->id, who->login, who->name};
}

int RemoteLink::businessMethod(const QString& service, const QString& params, QString& data,
                               QString& error) {
    return m_client->call(service, params, data, error);
}

int RemoteLink::formGrant() {
    return m_profile && m_client->isSignedIn() ? m_profile->formGrant : 0;
}

int RemoteLink::bookGrant(int accountSet) {
    // An account set the profile does not list gives 0, the same as no rights.
    return m_profile && m_client->isSignedIn() ? m_profile->bookGrants.value(accountSet, 0) : 0;
}

QList<qzserver::CodeCaption> RemoteLink::dictionary(const QString& name) {
    QList<qzserver::CodeCaption> entries;
    if (!m_profile || !m_client->isSignedIn())
        return entries;
    for (const qzprotocol::DictionaryItem& item : m_profile->dictionaries.value(name))
        entries.append({item.code, item.caption});
    return entries;
}

QDateTime RemoteLink::databaseDate() {
    const auto now = m_client->databaseDate(nullptr);
    // Text that does not fit this pattern gives an invalid QDateTime, just as a failed request
    // does.
    return now ? QDateTime::fromString(*now, QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
}

} // namespace qzhost
