// The drive service against the real UDisks2, on ext4 images labelled like analyzers on loop
// devices. udisks_service.sh brings up what the machine lacks (system bus, udevd) and runs this
// program, as root, and once more as an operator who is not root (the UdisksAsOperator cases).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/drive_service.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

using Clock = std::chrono::steady_clock;
// How long WaitUntil keeps polling before it gives up. Every wait in these cases is bounded by it,
// so a service, UDisks2 or child process that never answers fails the case instead of hanging the
// run.
constexpr auto kPatience = std::chrono::seconds(20);

// Runs the command through the shell with its output thrown away. True only for exit status zero,
// so a missing tool and a failed command both come back false.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects what the command writes to standard output. If popen fails the text stays empty, which
// callers such as AnalyzerLoop read as failure.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        ::pclose(pipe);
    }
    // Drops every trailing newline but keeps inner ones, so "/dev/loop3\n" from losetup becomes
    // "/dev/loop3".
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// Fractional milliseconds for the printed timings, e.g. 1500 microseconds gives 1.5.
double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Whether the kernel has something mounted at `path` (the service's word is not taken for it).
bool KernelMounted(const std::filesystem::path& path) {
    // Each line of /proc/self/mounts begins with the device and the mount point. The point is
    // compared as an exact string, so a path written with a trailing slash would not match.
    std::ifstream mounts("/proc/self/mounts");
    std::string device;
    std::string point;
    std::string rest;
    // getline swallows the rest of each line, so the next read starts on the following entry's
    // device.
    while (mounts >> device >> point && std::getline(mounts, rest)) {
        if (point == path.string()) {
            return true;
        }
    }
    return false;
}

// Checks `ready` first and the deadline second, sleeping 5 ms between tries. A predicate already
// true returns at once, and one never true returns false after kPatience.
template <typename Ready>
bool WaitUntil(Ready ready) {
    const auto until = Clock::now() + kPatience;
    while (!ready()) {
        if (Clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Requests are started with a ticket and answered later; this polls Answer(ticket) until it yields
// a result. On timeout it records a non-fatal failure and returns a default result, so the case
// goes on and its expectations on the outcome fail with their own messages.
DriveRequestResult AnswerTo(IDriveService& service, uint64_t ticket) {
    std::optional<DriveRequestResult> answer;
    // The assignment inside the predicate keeps the last answer read, so the value that ended the
    // wait is the one returned.
    if (!WaitUntil([&] { return (answer = service.Answer(ticket)).has_value(); })) {
        ADD_FAILURE() << "no answer in time";
        return {};
    }
    return *answer;
}

// Linear search of the service's current volume list by device path. nullopt means the device is
// not listed, whether UDisks2 has not seen it yet or has dropped it.
std::optional<ServiceVolume> VolumeOnDevice(IDriveService& service, const std::string& device) {
    for (const ServiceVolume& volume : service.Volumes()) {
        if (volume.device == device) {
            return volume;
        }
    }
    return std::nullopt;
}

// A 16 MiB ext4 image with an analyzer's folders, attached to a free loop device; never mounted
// here. Detached (and unmounted, should a case fail half-way) at the end.
class AnalyzerLoop {
  public:
    // The content tree is written before mkfs.ext4, since -d copies it into the new filesystem;
    // the image thus holds TKBRoute/R1 and TKBanalyser/D1 without being mounted here. If mkfs
    // fails, device_ stays empty.
    explicit AnalyzerLoop(const std::string& label) {
        test::WriteFile(folder_ / "content" / "TKBRoute" / "R1" / "route.dat", "route R1");
        test::WriteFile(folder_ / "content" / "TKBanalyser" / "D1" / "data.dat", "data D1");
        image_ = folder_ / "analyzer.img";
        // The zero-filled file fixes the image size: 16 * 1024 * 1024 = 16777216 bytes.
        test::WriteFile(image_, std::string(16 * 1024 * 1024, '\0'));
        if (!Run("mkfs.ext4 -q -F -L " + label + " -d '" + (folder_ / "content").string() + "' '" +
                 image_.string() + "'")) {
            return;
        }
        // -f takes the first free loop device and --show prints its path. Empty output leaves
        // device() empty, which the fixture turns into a skip.
        device_ = Output("losetup -f --show '" + image_.string() + "'");
    }
    // Also runs when a case stops early, so the loop device is released either way.
    ~AnalyzerLoop() { Detach(); }
    AnalyzerLoop(const AnalyzerLoop&) = delete;
    AnalyzerLoop& operator=(const AnalyzerLoop&) = delete;

    const std::string& device() const { return device_; }
    const std::filesystem::path& image() const { return image_; }
    // Unmounts before detaching and ignores both commands' failures, e.g. umount of a device that
    // is not mounted. Clearing device_ makes a second call, such as the destructor after an
    // explicit Detach, do nothing.
    void Detach() {
        if (!device_.empty()) {
            Run("umount '" + device_ + "'");
            Run("losetup -d '" + device_ + "'");
            device_.clear();
        }
    }

  private:
    test::TempFolder folder_;
    std::filesystem::path image_;
    std::string device_;
};

class UdisksService : public ::testing::Test {
  protected:
    // The service must leave kStarting before its status can tell whether UDisks2 is reachable.
    // Only then is the loop device attached, so the last wait measures UDisks2 noticing a new
    // device. A missing root, bus, loop device or mkfs.ext4 skips the case rather than failing it.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "loop devices need root";
        }
        const auto started = Clock::now();
        service_ = MakeSystemDriveService();
        // Not checked here: if the service is still starting after kPatience, the state test below
        // sees something other than kAvailable and skips.
        WaitUntil([&] { return service_->Status().state != DriveServiceState::kStarting; });
        std::printf("first answer of the service after %.1f ms\n",
                    Milliseconds(Clock::now() - started));
        if (service_->Status().state != DriveServiceState::kAvailable) {
            GTEST_SKIP() << "UDisks2 cannot be reached: " << service_->Status().reason;
        }
        loop_ = std::make_unique<AnalyzerLoop>("TKB_0001");
        if (loop_->device().empty()) {
            GTEST_SKIP() << "no loop device or no mkfs.ext4";
        }
        // UDisks2 hears of the new loop device through udev, so its list can lag behind losetup.
        ASSERT_TRUE(WaitUntil([&] { return VolumeOnDevice(*service_, loop_->device()); }))
            << "UDisks2 never listed " << loop_->device();
        volume_ = *VolumeOnDevice(*service_, loop_->device());
    }

    // Checks the kernel as well as the service's answer. Returns the mount point even when the
    // expectations fail, so the case can continue.
    std::filesystem::path Mount() {
        const auto started = Clock::now();
        const DriveRequestResult mounted = AnswerTo(*service_, service_->StartMount(volume_.id));
        std::printf("mounted in %.1f ms\n", Milliseconds(Clock::now() - started));
        EXPECT_EQ(mounted.outcome, DriveRequestOutcome::kDone) << mounted.detail;
        EXPECT_TRUE(KernelMounted(mounted.mountPoint)) << mounted.mountPoint;
        return mounted.mountPoint;
    }

    std::unique_ptr<IDriveService> service_;
    std::unique_ptr<AnalyzerLoop> loop_;
    ServiceVolume volume_;
};

TEST_F(UdisksService, AnUnmountedAnalyzerIsFoundMountedAndRemovedSafely) {
    EXPECT_EQ(volume_.label, "TKB_0001");
    EXPECT_TRUE(volume_.mountPoints.empty());

    const std::filesystem::path mountPoint = Mount();
    EXPECT_EQ(test::ReadFile(mountPoint / "TKBRoute" / "R1" / "route.dat"), "route R1");
    EXPECT_TRUE(WaitUntil([&] {
        const std::optional<ServiceVolume> now = VolumeOnDevice(*service_, loop_->device());
        return now && now->mountPoints == std::vector<std::filesystem::path>{mountPoint};
    })) << "the snapshot never showed the mount";
    // Mounted already: the same place again.
    const DriveRequestResult again = AnswerTo(*service_, service_->StartMount(volume_.id));
    EXPECT_EQ(again.outcome, DriveRequestOutcome::kDone) << again.detail;
    EXPECT_EQ(again.mountPoint, mountPoint);

    // Written between mount and removal, so the later read of the image shows the removal left the
    // write on it.
    test::WriteFile(mountPoint / "TKBRoute" / "R2" / "route.dat", "route R2");
    const auto started = Clock::now();
    // By the drive root a transfer knows, with its trailing separator.
    const DriveRequestResult removed =
        AnswerTo(*service_, service_->StartRemoval({mountPoint.string() + "/", {}}));
    std::printf("removed in %.1f ms\n", Milliseconds(Clock::now() - started));
    EXPECT_EQ(removed.outcome, DriveRequestOutcome::kDone) << removed.detail;
    EXPECT_FALSE(removed.poweredOff) << "a loop device has no drive to power off";
    EXPECT_FALSE(KernelMounted(mountPoint));

    // What was written before the removal is on the image.
    loop_->Detach();
    // debugfs reads the ext4 image directly, without mounting. Any output from cat means R2's file
    // reached the image.
    EXPECT_NE(Output("debugfs -R 'cat /TKBRoute/R2/route.dat' '" + loop_->image().string() +
                     "' 2>/dev/null"),
              "");
}

TEST_F(UdisksService, ABusyDriveIsToldWithWhatHoldsItAndStaysMounted) {
    const std::filesystem::path mountPoint = Mount();
    // The child changes into a folder on the mount and becomes sleep, so its working directory
    // holds the filesystem. If chdir fails it exits with status 1 and holds nothing.
    const pid_t holder = ::fork();
    if (holder == 0) {
        if (::chdir((mountPoint / "TKBanalyser").c_str()) == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        }
        ::_exit(1);
    }
    // Waiting until comm reads "sleep" ensures exec has happened, so the report names sleep and
    // not this test program. Its result is not checked; a timeout shows up in the expectations
    // below.
    WaitUntil(
        [&] { return test::ReadFile("/proc/" + std::to_string(holder) + "/comm") == "sleep\n"; });
    const DriveRequestResult busy = AnswerTo(*service_, service_->StartRemoval({mountPoint, {}}));
    EXPECT_EQ(busy.outcome, DriveRequestOutcome::kBusy) << busy.detail;
    // The detail must name the holder with its pid, e.g. "sleep (pid 4242)".
    EXPECT_NE(busy.detail.find("sleep (pid " + std::to_string(holder) + ")"), std::string::npos)
        << busy.detail;
    EXPECT_TRUE(KernelMounted(mountPoint)) << "a busy drive must stay mounted";
    std::printf("busy: %s\n", busy.detail.c_str());

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Once the holder is killed and reaped, the same removal request succeeds.
    const DriveRequestResult removed =
        AnswerTo(*service_, service_->StartRemoval({mountPoint, {}}));
    EXPECT_EQ(removed.outcome, DriveRequestOutcome::kDone) << removed.detail;
    EXPECT_FALSE(KernelMounted(mountPoint));
}

TEST_F(UdisksService, ADeletedLoopIsGone) {
    // Detached without ever mounting, so the device vanishes while the service still has its id
    // from SetUp.
    loop_->Detach();
    // The program learns it from UDisks2 once udev has told UDisks2.
    ASSERT_TRUE(WaitUntil([&] { return !VolumeOnDevice(*service_, volume_.device); }));
    // Both forms of target must answer kGone: by volume id alone, and by a path alone under
    // /media/root named after the label.
    for (const RemovalTarget& target :
         {RemovalTarget{{}, volume_.id}, RemovalTarget{"/media/root/TKB_0001", {}}}) {
        const DriveRequestResult gone = AnswerTo(*service_, service_->StartRemoval(target));
        EXPECT_EQ(gone.outcome, DriveRequestOutcome::kGone) << gone.detail;
    }
    // A mount of the vanished id is answered kGone as well.
    const DriveRequestResult mount = AnswerTo(*service_, service_->StartMount(volume_.id));
    EXPECT_EQ(mount.outcome, DriveRequestOutcome::kGone) << mount.detail;
}

// What a tick pays for the service: two copies under a lock. Printed, not asserted.
TEST_F(UdisksService, TheTickReadsTheSnapshotCheaply) {
    // Times 20000 pairs of Status() and Volumes() and keeps the slowest single pair. The assertion
    // only needs the service to stay available with at least the fixture's volume listed.
    constexpr int kTicks = 20000;
    Clock::duration slowest{};
    const auto started = Clock::now();
    for (int i = 0; i < kTicks; ++i) {
        const auto before = Clock::now();
        const bool available = service_->Status().state == DriveServiceState::kAvailable;
        const size_t volumes = service_->Volumes().size();
        slowest = std::max(slowest, Clock::now() - before);
        ASSERT_TRUE(available && volumes > 0);
    }
    // The average is total ms * 1000 / kTicks; e.g. 40 ms over 20000 ticks prints 2.00 us.
    std::printf("Status()+Volumes(): %.2f us on average, %.1f us at most (%zu volumes)\n",
                Milliseconds(Clock::now() - started) * 1000.0 / kTicks,
                Milliseconds(slowest) * 1000.0, service_->Volumes().size());
}

// As an operator who is not root, on a loop device the script attached: granted by the polkit
// rule for the group "wayload", or refused without it (WAYLOAD_UDISKS_EXPECT), never kept waiting.
class UdisksAsOperator : public ::testing::Test {
  protected:
    // No root check and no loop device of its own: the device comes from the environment. Without
    // both variables the case is skipped.
    void SetUp() override {
        const char* device = std::getenv("WAYLOAD_UDISKS_DEVICE");
        const char* expect = std::getenv("WAYLOAD_UDISKS_EXPECT");
        if (device == nullptr || expect == nullptr) {
            GTEST_SKIP() << "run by udisks_service.sh with a loop device for the operator";
        }
        // Only the exact text "granted" expects success; any other value expects refusal.
        granted_ = std::string(expect) == "granted";
        service_ = MakeSystemDriveService();
        // The failure message adds the service's status reason, which tells an unreachable UDisks2
        // apart from a device it did not list.
        ASSERT_TRUE(WaitUntil([&] { return VolumeOnDevice(*service_, device).has_value(); }))
            << "UDisks2 never listed " << device << ": " << service_->Status().reason;
        volume_ = *VolumeOnDevice(*service_, device);
    }

    std::unique_ptr<IDriveService> service_;
    ServiceVolume volume_;
    bool granted_ = false;
};

// Two paths: if root left the volume mounted, only the removal is checked. Otherwise the case
// mounts, writes, then removes.
TEST_F(UdisksAsOperator, MountsAndRemovesWhereTheRuleGrantsIt) {
    if (!volume_.mountPoints.empty()) {
        // Mounted by root beforehand: this operator may unmount it only by the rule.
        const DriveRequestResult removal =
            AnswerTo(*service_, service_->StartRemoval({volume_.mountPoints.front(), {}}));
        EXPECT_EQ(removal.outcome,
                  granted_ ? DriveRequestOutcome::kDone : DriveRequestOutcome::kNotAuthorized)
            << removal.detail;
        std::printf("removal of root's mount: %s\n", removal.detail.c_str());
        return;
    }
    // Printed whether granted or refused, so the run's output shows the detail the operator would
    // get.
    const DriveRequestResult mounted = AnswerTo(*service_, service_->StartMount(volume_.id));
    std::printf("mount: %s\n", mounted.detail.c_str());
    // Refusal must come back as kNotAuthorized with a non-empty detail.
    if (!granted_) {
        EXPECT_EQ(mounted.outcome, DriveRequestOutcome::kNotAuthorized) << mounted.detail;
        EXPECT_FALSE(mounted.detail.empty());
        return;
    }
    // ASSERT, so a failed mount stops the case before it writes to a path that is not mounted.
    ASSERT_EQ(mounted.outcome, DriveRequestOutcome::kDone) << mounted.detail;
    EXPECT_TRUE(KernelMounted(mounted.mountPoint));
    // A write by the operator, so the removal has data to keep, as in the root case.
    test::WriteFile(mounted.mountPoint / "TKBRoute" / "R3" / "route.dat", "route R3");
    const DriveRequestResult removed =
        AnswerTo(*service_, service_->StartRemoval({mounted.mountPoint, {}}));
    EXPECT_EQ(removed.outcome, DriveRequestOutcome::kDone) << removed.detail;
    EXPECT_FALSE(KernelMounted(mounted.mountPoint));
}

}  // namespace
}  // namespace wl
