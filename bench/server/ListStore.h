#pragma once
// The store the list benchmarks read: an SQLite file of `rows` current, reviewed records in
// one account set (twenty funds), with the operator "bench" (password "bench") who may do
// everything there. Made once per size, outside the timing.

#include "qzserver/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qzbench {

struct ListStore {
    std::unique_ptr<QTemporaryDir> folder;
    QString url;
    std::unique_ptr<qzserver::Database> database;
};

/// The store of `rows` records; the same one for every call with the same size.
ListStore& listStore(int rows);

/// The list service's parameters for the store's account set, review on.
QString listStoreParams();

} // namespace qzbench
