#pragma once
// An environment variable set for the runs of one test, and put back afterwards.

#include <optional>
#include <string>

#include "platform/environment.h"
#include "tests/support/host.h"

namespace wl::test {

class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::string& value)
        : name_(std::move(name)), previous_(wl::EnvironmentValue(name_.c_str())) {
        wl::test::SetEnvironment(name_, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (previous_) {
            wl::test::SetEnvironment(name_, *previous_);
        } else {
            wl::test::UnsetEnvironment(name_);
        }
    }

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace wl::test
