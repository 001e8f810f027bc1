// The socket layer's record of the last error, shared by its files.
#pragma once

namespace plat {

// Record the error and give -1, the failure result of every call.
int Fail(int code);
int FailFromErrno();

} // namespace plat
