// The drive service's requests step by step against a stand-in for UDisks2 on a private bus:
// which calls a removal makes (power off, else eject), what each refusal answers, mounting a
// file system mounted already, and a service that never answers.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

#include "platform/udisks_drive_service_linux.h"
#include "tests/support/temp_folder.h"
#include "tests/udisks/fake_udisks.h"
#include "tests/udisks/private_bus.h"

namespace wl {
namespace {

using test::FakeUdisks;
using test::FakeUdisksSetup;

// Each test gets a temporary folder, a private dbus-daemon, and the system bus address pointed at
// that daemon. Members are built in declaration order: bus_ uses folder_, and systemBus_ uses
// bus_. They are destroyed in reverse order, so the service goes before the fake and the fake
// before the bus.
class DriveServiceSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveDbusDaemon()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // TKB_0003 is created as a real folder, so the mount point the fake reports exists on
        // disk, and the busy test can chdir into it.
        ASSERT_TRUE(bus_.Start());
        std::filesystem::create_directory(folder_ / "TKB_0003");
    }

    // The service on the private bus, with UDisks2 answering as `setup` says.
    void Serve(FakeUdisksSetup setup, const UdisksTimings& timings = {}) {
        // The fake is created first, so it owns the UDisks2 name before the service first looks
        // for it.
        fake_ = std::make_unique<FakeUdisks>(bus_.address(), setup);
        ASSERT_TRUE(fake_->ok());
        service_ = MakeUdisksDriveService(timings);
    }
    std::string MountPoint() const { return (folder_ / "TKB_0003").string(); }

    test::TempFolder folder_;
    test::PrivateBus bus_{folder_};
    test::SystemBusAt systemBus_{bus_.address()};
    std::unique_ptr<FakeUdisks> fake_;
    // Because service_ is declared after fake_, it is destroyed first, and never outlives the fake
    // it talks to.
    std::unique_ptr<IDriveService> service_;
};

TEST_F(DriveServiceSteps, ARemovalUnmountsThenPowersOffOrEjectsWhereTheDriveCan) {
    struct Case {
        const char* what;
        bool canPowerOff;
        bool ejectable;
        const char* unmountError;
        const char* powerOffError;
        DriveRequestOutcome outcome;
        bool poweredOff;
        // Whether something went wrong that the answer tells in UDisks2's words.
        bool told;
        std::vector<std::string> calls;
    };
    // Worked case: "unmounted meanwhile" makes the fake answer Unmount with NotMounted. The
    // service still goes on to PowerOff and answers kDone with poweredOff set and no detail. By
    // contrast, "a power-off refused" gives kDone with poweredOff false and a non-empty detail.
    const Case cases[] = {
        {"a stick that can be powered off",
         true,
         true,
         "",
         "",
         DriveRequestOutcome::kDone,
         true,
         false,
         {"Unmount", "PowerOff"}},
        {"a card reader whose medium is ejected",
         false,
         true,
         "",
         "",
         DriveRequestOutcome::kDone,
         true,
         false,
         {"Unmount", "Eject"}},
        {"a drive that can do neither",
         false,
         false,
         "",
         "",
         DriveRequestOutcome::kDone,
         false,
         false,
         {"Unmount"}},
        {"a power-off refused after a good unmount",
         true,
         false,
         "",
         "NotAuthorized",
         DriveRequestOutcome::kDone,
         false,
         true,
         {"Unmount", "PowerOff"}},
        {"unmounted meanwhile by someone else",
         true,
         false,
         "NotMounted",
         "",
         DriveRequestOutcome::kDone,
         true,
         false,
         {"Unmount", "PowerOff"}},
        {"an unmount polkit refuses",
         true,
         false,
         "NotAuthorizedCanObtain",
         "",
         DriveRequestOutcome::kNotAuthorized,
         false,
         true,
         {"Unmount"}},
        {"an unmount that fails otherwise",
         true,
         false,
         "Failed",
         "",
         DriveRequestOutcome::kFailed,
         false,
         true,
         {"Unmount"}},
    };
    // Each case gets a fresh fake and service, and both are reset at the end. This frees the bus
    // name for the next case's fake and starts its call list empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUdisksSetup setup;
        setup.mountPoint = MountPoint();
        setup.canPowerOff = c.canPowerOff;
        setup.ejectable = c.ejectable;
        setup.unmountError = c.unmountError;
        setup.powerOffError = c.powerOffError;
        Serve(setup);
        const std::optional<DriveRequestResult> removed =
            test::AnswerTo(*service_, service_->StartRemoval({MountPoint() + "/", {}}));
        ASSERT_TRUE(removed.has_value());
        EXPECT_EQ(removed->outcome, c.outcome) << removed->detail;
        EXPECT_EQ(removed->poweredOff, c.poweredOff);
        EXPECT_EQ(fake_->Calls(), c.calls);
        EXPECT_EQ(!removed->detail.empty(), c.told) << removed->detail;
        service_.reset();
        fake_.reset();
    }
}

TEST_F(DriveServiceSteps, ABusyUnmountNamesWhatHoldsTheDriveAndGoesNoFurther) {
    FakeUdisksSetup setup;
    setup.mountPoint = MountPoint();
    setup.canPowerOff = true;
    setup.unmountError = "DeviceBusy";
    Serve(setup);
    // The child chdirs into the mount point and execs sleep, so it holds the folder. If either
    // step fails it exits with status 1.
    const pid_t holder = ::fork();
    if (holder == 0) {
        if (::chdir(MountPoint().c_str()) == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        }
        ::_exit(1);
    }
    // This polls /proc/<pid>/comm up to 500 × 2 ms, about 1 s, until the exec has happened. Before
    // the exec the child still carries the test program's name.
    for (int i = 0;
         i < 500 && test::ReadFile("/proc/" + std::to_string(holder) + "/comm") != "sleep\n"; ++i) {
        ::usleep(2000);
    }
    // The child is killed right after the answer and before any ASSERT, so a failing assertion
    // cannot leave a sleeping process behind.
    const std::optional<DriveRequestResult> busy =
        test::AnswerTo(*service_, service_->StartRemoval({MountPoint(), {}}));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(busy.has_value());
    EXPECT_EQ(busy->outcome, DriveRequestOutcome::kBusy);
    // The detail is the fake's DeviceBusy words followed by the process that holds the folder,
    // with its pid.
    EXPECT_EQ(busy->detail, "Error unmounting /dev/sdz1: target is busy; held by sleep (pid " +
                                std::to_string(holder) + ")");
    // After a busy unmount no PowerOff or Eject is attempted.
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{"Unmount"});
}

// What the system still held never reached the drive: unplugging would lose it, so nothing is
// unmounted and nothing claimed.
TEST_F(DriveServiceSteps, AFlushThatFailsIsToldAndTheDriveIsLeftMounted) {
    FakeUdisksSetup setup;
    setup.mountPoint = MountPoint();
    setup.canPowerOff = true;
    UdisksTimings failingFlush;
    // The flush hook returns -1 with errno set to EIO, as a failing system call does.
    failingFlush.flushFileSystem = [](int) {
        errno = EIO;
        return -1;
    };
    Serve(setup, failingFlush);
    const std::optional<DriveRequestResult> answer =
        test::AnswerTo(*service_, service_->StartRemoval({MountPoint(), {}}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, DriveRequestOutcome::kFailed);
    EXPECT_EQ(answer->detail, "what was written could not be flushed to the drive: " +
                                  std::system_category().message(EIO));
    EXPECT_FALSE(answer->poweredOff);
    // The flush comes before any UDisks2 call, so its failure leaves the fake with no calls at
    // all.
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{});
}

TEST_F(DriveServiceSteps, AFileSystemNotMountedIsOnlyPoweredOffAndAnUnknownOneIsGone) {
    FakeUdisksSetup setup;
    // No mountPoint is set, so the fake reports the file system with an empty MountPoints list.
    setup.canPowerOff = true;
    Serve(setup);
    // The target is given by object path only. Since it is not mounted, there is nothing to
    // unmount, and only PowerOff is called.
    const std::optional<DriveRequestResult> byId =
        test::AnswerTo(*service_, service_->StartRemoval({{}, test::kFakeVolume}));
    ASSERT_TRUE(byId.has_value());
    EXPECT_EQ(byId->outcome, DriveRequestOutcome::kDone);
    EXPECT_TRUE(byId->poweredOff);
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{"PowerOff"});

    // A mount point that no file system reports, and an object path the fake does not serve, both
    // answer kGone without calling UDisks2.
    for (const RemovalTarget& target :
         {RemovalTarget{MountPoint(), {}},
          RemovalTarget{{}, "/org/freedesktop/UDisks2/block_devices/sdy1"}}) {
        const std::optional<DriveRequestResult> gone =
            test::AnswerTo(*service_, service_->StartRemoval(target));
        ASSERT_TRUE(gone.has_value());
        EXPECT_EQ(gone->outcome, DriveRequestOutcome::kGone);
    }
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{"PowerOff"});
}

TEST_F(DriveServiceSteps, MountingAnswersWhereTheFileSystemIsEvenWhenItWasMountedAlready) {
    FakeUdisksSetup setup;
    // mountTarget is set and mountPoint is empty. The first Mount succeeds and sets mountPoint.
    // The second gets AlreadyMounted with that path, and it must still be answered kDone with the
    // same mount point.
    setup.mountTarget = MountPoint();
    Serve(setup);
    for (int time = 0; time < 2; ++time) {
        const std::optional<DriveRequestResult> mounted =
            test::AnswerTo(*service_, service_->StartMount(test::kFakeVolume));
        ASSERT_TRUE(mounted.has_value());
        EXPECT_EQ(mounted->outcome, DriveRequestOutcome::kDone) << mounted->detail;
        EXPECT_EQ(mounted->mountPoint, MountPoint());
    }
    EXPECT_EQ(fake_->Calls(), (std::vector<std::string>{"Mount", "Mount"}));
    const std::optional<DriveRequestResult> unknown = test::AnswerTo(
        *service_, service_->StartMount("/org/freedesktop/UDisks2/block_devices/sdy1"));
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->outcome, DriveRequestOutcome::kGone) << unknown->detail;
    const std::optional<DriveRequestResult> noPath =
        test::AnswerTo(*service_, service_->StartMount("not an object path"));
    ASSERT_TRUE(noPath.has_value());
    EXPECT_EQ(noPath->outcome, DriveRequestOutcome::kGone) << noPath->detail;
}

TEST_F(DriveServiceSteps, AServiceThatNeverAnswersBecomesUnavailable) {
    FakeUdisksSetup setup;
    // GetManagedObjects is never answered, and the 100,000 µs snapshot timeout turns that silence
    // into kUnavailable quickly.
    setup.answersSnapshots = false;
    UdisksTimings impatient;
    impatient.snapshotTimeoutUsec = 100'000;
    Serve(setup, impatient);
    // The removal is started before the status settles; it is answered kUnavailable once the
    // snapshot times out.
    const uint64_t removal = service_->StartRemoval({MountPoint(), {}});
    const DriveServiceStatus status = test::SettledStatus(*service_);
    EXPECT_EQ(status.state, DriveServiceState::kUnavailable);
    EXPECT_FALSE(status.reason.empty());
    const std::optional<DriveRequestResult> answer = test::AnswerTo(*service_, removal);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, DriveRequestOutcome::kUnavailable);
    EXPECT_TRUE(fake_->Calls().empty());
}

}  // namespace
}  // namespace wl
