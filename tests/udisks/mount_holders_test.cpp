// The programs that hold a folder, found in the real /proc: a child with its working folder
// there, another with a file open there, and one elsewhere that does not count.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>

#include "platform/mount_holders_linux.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// A child that sleeps in `folder`, with `file` open when one is given, until the test ends.
class SleepingChild {
  public:
    SleepingChild(const std::filesystem::path& folder, const std::filesystem::path& file) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(1);
            }
            if (!file.empty() && ::open(file.c_str(), O_RDONLY) < 0) {
                ::_exit(1);
            }
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(1);
        }
        // Until the exec, the child still is this test program, by the name of its own.
        for (int i = 0; i < 500 && Name() != "sleep"; ++i) {
            ::usleep(2000);
        }
    }
    ~SleepingChild() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    std::string Entry() const { return "sleep (pid " + std::to_string(pid_) + ")"; }

  private:
    std::string Name() const {
        return test::ReadFile("/proc/" + std::to_string(pid_) + "/comm") == "sleep\n" ? "sleep"
                                                                                      : "";
    }
    pid_t pid_ = -1;
};

TEST(MountHolders, ProgramsWithTheirFolderOrAFileThereAreNamed) {
    test::TempFolder drive;
    test::TempFolder elsewhere;
    std::filesystem::create_directories(drive / "TKBRoute");
    test::WriteFile(drive / "TKBRoute" / "R1.dat", "route");

    EXPECT_TRUE(ProgramsHolding(drive.path()).empty());

    SleepingChild inFolder(drive / "TKBRoute", {});
    SleepingChild withFile(elsewhere.path(), drive / "TKBRoute" / "R1.dat");
    SleepingChild notThere(elsewhere.path(), {});
    std::vector<std::string> expected = {inFolder.Entry(), withFile.Entry()};
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::stol(a.substr(a.find("pid ") + 4)) < std::stol(b.substr(b.find("pid ") + 4));
    });
    EXPECT_EQ(ProgramsHolding(drive.path()), expected);
    // The same folder spelt with a trailing separator, as a drive root is.
    EXPECT_EQ(ProgramsHolding(drive.path().string() + "/"), expected);
    // A folder whose name only begins like the drive's is not on it.
    EXPECT_TRUE(ProgramsHolding(drive.path().string() + "TKB").empty());
}

}  // namespace
}  // namespace wl
