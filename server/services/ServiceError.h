#pragma once
// ServiceError: a request a service refuses, with the reason the operator reads in the
// client's message box (Chinese). Thrown anywhere inside a service call; the session turns it
// into the call's negative result and rolls the call's transaction back, so a refused request
// writes nothing.

#include <QString>
#include <stdexcept>

namespace qzserver {

class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const QString& reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace qzserver
