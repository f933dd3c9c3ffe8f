/*
 * Checks that UserStateFolder takes the folder from LOCALAPPDATA on Windows or from XDG_STATE_HOME
 * elsewhere, and that DefaultJournalFolder is "wayload" below it. Off Windows, an empty or
 * relative XDG_STATE_HOME falls back to .local/state under HOME. StateVariableScope sets one
 * variable for a scope and restores it afterwards, so no test leaves the environment changed.
 */
#include <gtest/gtest.h>

#include "journal/transfer_journal.h"
#include "platform/environment.h"
#include "platform/user_folders.h"
#include "tests/support/host.h"

namespace wl {
namespace {

// The variable names the state folder; it is put back as it was.
class StateVariableScope {
  public:
    // The old value is read before it is overwritten, so that the destructor can put it back.
    StateVariableScope(const char* name, const std::string& value)
        : name_(name), previous_(EnvironmentValue(name)) {
        test::SetEnvironment(name_, value);
    }
    // A variable that was unset before is unset again rather than left set to an empty value.
    ~StateVariableScope() {
        if (previous_) {
            test::SetEnvironment(name_, *previous_);
        } else {
            test::UnsetEnvironment(name_);
        }
    }
    // Copying is deleted so that only one object restores the variable.
    StateVariableScope(const StateVariableScope&) = delete;
    StateVariableScope& operator=(const StateVariableScope&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

TEST(UserStateFolder, IsWhereTheUserSaysAndTheJournalLiesBelowIt) {
    const std::string folder = test::kOnWindows ? "C:\\Users\\op\\AppData\\Local" : "/srv/op/state";
    const StateVariableScope scope(test::kOnWindows ? "LOCALAPPDATA" : "XDG_STATE_HOME", folder);
    EXPECT_EQ(UserStateFolder(), std::filesystem::path(folder));
    EXPECT_EQ(DefaultJournalFolder(), std::filesystem::path(folder) / "wayload");
}

TEST(UserStateFolder, FallsBackBelowHomeWithoutAnAbsoluteVariable) {
    if (test::kOnWindows) {
        GTEST_SKIP() << "Windows has no XDG variables";
    }
    // HOME is set in the outer scope, so it stays set across the iterations and is restored last.
    const StateVariableScope home("HOME", "/home/op");
    for (const char* value : {"", "relative/state"}) {
        // This scope ends with each iteration, restoring XDG_STATE_HOME before the next value is
        // set.
        const StateVariableScope scope("XDG_STATE_HOME", value);
        EXPECT_EQ(UserStateFolder(), std::filesystem::path("/home/op/.local/state")) << value;
    }
}

}  // namespace
}  // namespace wl
