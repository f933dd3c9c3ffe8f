// No pseudo-terminals on Windows: the cases that type Ctrl-C skip themselves.

#include "tests/cli/cli_on_terminal.h"

namespace wl::test {

CliOnTerminal::CliOnTerminal(const std::filesystem::path&, std::vector<std::string>) {}

CliOnTerminal::~CliOnTerminal() = default;

bool CliOnTerminal::WaitFor(const std::string&, int) {
    return false;
}

void CliOnTerminal::PressCtrlC() {}

void CliOnTerminal::Type(const std::string&) {}

Outcome CliOnTerminal::Finish() {
    return {};
}

}  // namespace wl::test
