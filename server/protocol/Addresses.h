#pragma once
// Addresses: what the server and its clients need to know of a host text before they use it.

#include <QString>

namespace qzprotocol {

/// Whether `host` is a literal IPv4 or IPv6 address (IPv6 with or without brackets).
bool IsIpAddress(const QString& host);

/// Whether `host` names this machine's loopback interface only: "localhost", 127.0.0.0/8 or
/// ::1. Plain HTTP is allowed only there, since nothing on it leaves the machine.
bool IsLoopback(const QString& host);

} // namespace qzprotocol
