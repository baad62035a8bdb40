#pragma once
// QuitOnSignals: ends the application's event loop in an orderly way on SIGINT and SIGTERM
// (Ctrl+C in a terminal, a stop from the session), so that the host still unloads its module
// and removes its shared settings block's name instead of dying with them in place.

#include <QObject>

class QSocketNotifier;

namespace qzhost {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    /// Installs the handlers for the object's lifetime; one object at a time.
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qzhost
