#pragma once
// LocalTimeZone: the process's local time zone set to another for the scope of a test (TZ and
// tzset, as the C library reads it), and the one before put back afterwards, so that cases
// about the local clock (daylight-saving gaps) do not depend on the machine's zone.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace qztest {

class LocalTimeZone {
public:
    /// `zone` is an IANA name such as "Europe/Berlin".
    explicit LocalTimeZone(const char* zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone() {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

} // namespace qztest
