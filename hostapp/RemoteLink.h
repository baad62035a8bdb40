#pragma once
// RemoteLink: the business services on an application server (qzserverd), reached through
// its client. Logging in signs in on the server; the operator's rights and dictionaries are
// fetched once then, and hold for the session (a change of rights applies from the next
// sign-in, while the server checks every call against the rights as they stand).

#include "OperatorLink.h"
#include "protocol/ServerClient.h"

#include <memory>

namespace qzhost {

class RemoteLink : public OperatorLink {
public:
    /// A link through `endpoint`; null, with the reason in `error`, for an endpoint the client
    /// cannot use. Nothing is sent before the first login.
    static std::unique_ptr<RemoteLink> create(const qzprotocol::ServerEndpoint& endpoint,
                                              QString* error);

    std::optional<qzserver::Operator> login(const QString& login, const QString& password,
                                            QString* error = nullptr) override;
    void logout() override;
    std::optional<qzserver::Operator> currentOperator() const override;
    int businessMethod(const QString& service, const QString& params, QString& data,
                       QString& error) override;
    int formGrant() override;
    int bookGrant(int accountSet) override;
    QList<qzserver::CodeCaption> dictionary(const QString& name) override;
    QDateTime databaseDate() override;

private:
    explicit RemoteLink(std::unique_ptr<qzprotocol::ServerClient> client)
        : m_client(std::move(client)) {}

    std::unique_ptr<qzprotocol::ServerClient> m_client;
    std::optional<qzprotocol::Profile> m_profile;
};

} // namespace qzhost
