#pragma once
// inTransaction: runs a piece of work in one transaction of a connection, committed when the
// work returns and rolled back when it throws (the exception goes on to the caller).

#include "backend/Connection.h"

#include <type_traits>
#include <utility>

namespace qzserver {

template <typename Work>
auto inTransaction(Connection& connection, TransactionMode mode, Work&& work) {
    connection.begin(mode);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            std::forward<Work>(work)();
            connection.commit();
        } else {
            auto result = std::forward<Work>(work)();
            connection.commit();
            return result;
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
}

} // namespace qzserver
