// The process environment and the current directory.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Every "NAME=value" entry of the environment, in order.
std::vector<std::string> EnvironmentEntries();
std::string CurrentDirectory();

} // namespace plat
