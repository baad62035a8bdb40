#pragma once
// `qzhost call SERVICE 'PARAMS'`: logs in and runs one business method as that operator,
// printing the result on standard output or the error text on standard error.

#include "HostOptions.h"

namespace qzhost {

/// Exit statuses of the call command.
enum CallStatus : int {
    callSucceeded = 0,
    callRefused = 1, ///< the service refused or failed; its text is on standard error
    callNoLogin = 2, ///< the database, the operator or the password could not be used
};

/// Runs the call the options describe and answers its exit status. The password comes from
/// --password-file, or is read from standard input (without echo on a terminal).
int RunCall(const HostOptions& options);

} // namespace qzhost
