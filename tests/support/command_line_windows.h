#pragma once
// Command lines of the programs the Windows tests start: UTF-16 text, each argument quoted so that
// CommandLineToArgvW (and wine, for a Linux program) reads it back as it was.

#include <string>
#include <vector>

namespace wl::test {

std::wstring Wide(const std::string& utf8);

// One argument, quoted when it holds a blank or a quote, with the backslashes before a quote (or
// the closing quote) doubled.
std::wstring QuotedArgument(const std::wstring& argument);

// The program and its UTF-8 arguments as one command line.
std::wstring CommandLine(const std::vector<std::string>& programAndArguments);

}  // namespace wl::test
