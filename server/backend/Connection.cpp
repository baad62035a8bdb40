/*
 * Builds the exception's UTF-8 message and keeps its kind.
 */
#include "backend/Connection.h"

namespace qzserver {

DatabaseError::DatabaseError(Kind kind, const QString& reason)
    : std::runtime_error(reason.toStdString()), m_kind(kind) {}

} // namespace qzserver
