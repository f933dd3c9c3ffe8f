#pragma once
// Several programs started at once, each with its own arguments, and waited for.

#include <string>
#include <vector>

namespace wl::test {

// Starts every command (the program, then its UTF-8 arguments) before waiting for any; their exit
// codes, in order, -1 for one that could not be started.
std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands);

}  // namespace wl::test
