/*
 * Fetches the exception in flight with std::current_exception and passes it to the application
 * object, or logs its text without one.
 */
#include "ExceptionBarrier.h"

#include "TApplication.h"

#include <QtGlobal>
#include <exception>

namespace vcl {

void HandleCurrentException(QObject* sender) noexcept {
    if (TApplication* application = Application()) {
        application->HandleException(sender, std::current_exception());
        return;
    }
    qCritical("%s", qPrintable(ExceptionText(std::current_exception())));
}

} // namespace vcl
