// The drive service where UDisks2 cannot be had: no system bus, a bus that never answers, a bus
// without the service. The caller is answered, never kept waiting, and the service ends at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/drive_service.h"
#include "platform/udisks_drive_service_linux.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"
#include "tests/udisks/private_bus.h"

namespace wl {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);
using test::AnswerTo;
using test::HaveDbusDaemon;
using test::PrivateBus;
using test::SettledStatus;
using test::SystemBusAt;

// Every request of an unavailable service is answered so, with its reason.
void ExpectRequestsAnsweredUnavailable(IDriveService& service) {
    // The status reason is read before any request is made, so each answer's detail can be checked
    // against the reason the service reported.
    const std::string reason = service.Status().reason;
    const uint64_t mount = service.StartMount("/org/freedesktop/UDisks2/block_devices/loop0");
    const uint64_t removal = service.StartRemoval({"/media/op/TKB_0001/", {}});
    // A mount and a removal are both checked, so neither kind of request may wait for a bus that
    // is not there.
    for (uint64_t ticket : {mount, removal}) {
        const std::optional<DriveRequestResult> answer = AnswerTo(service, ticket);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->outcome, DriveRequestOutcome::kUnavailable);
        EXPECT_EQ(answer->detail, reason);
        // A second Answer for a ticket already answered must come back empty, because AnswerTo
        // consumed the answer.
        EXPECT_FALSE(service.Answer(ticket).has_value()) << "an answer is taken once";
    }
}

TEST(DriveServiceAvailability, WithoutASystemBusTheServiceIsUnavailable) {
    test::TempFolder folder;
    // The address names a file inside a fresh temporary folder that nothing ever creates, so any
    // connection attempt fails at once.
    SystemBusAt bus("unix:path=" + (folder / "no-bus").string());
    std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    // The test expects CanMount to be true even with no bus, so this value does not wait on
    // reaching UDisks2.
    EXPECT_TRUE(service->CanMount());
    const DriveServiceStatus status = SettledStatus(*service);
    EXPECT_EQ(status.state, DriveServiceState::kUnavailable);
    EXPECT_NE(status.reason.find("system bus"), std::string::npos) << status.reason;
    EXPECT_TRUE(service->Volumes().empty());
    ExpectRequestsAnsweredUnavailable(*service);
}

TEST(DriveServiceAvailability, ABusThatNeverAnswersKeepsItStartingAndEndsAtOnce) {
    test::TempFolder folder;
    const std::filesystem::path socketPath = folder / "silent-bus";
    // The socket is bound and listened on but never accepted. The kernel queues each connection in
    // the backlog, so connecting succeeds but the D-Bus handshake never gets a reply.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts off a path longer than sun_path instead of overrunning it. The temporary
    // folder's path must fit, or the bind names a different file.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connections wait in the backlog: connected, never read from, never answered.
    ASSERT_EQ(::listen(listener, 8), 0);
    SystemBusAt bus("unix:path=" + socketPath.string());
    {
        std::unique_ptr<IDriveService> service = MakeSystemDriveService();
        const uint64_t removal = service->StartRemoval({"/media/op/TKB_0001", {}});
        // This gives the service 300 ms to try the bus. Because nothing answers, the service must
        // still report kStarting afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(service->Status().state, DriveServiceState::kStarting);
        EXPECT_TRUE(service->Volumes().empty());
        // While the service is starting, the removal is neither refused nor answered; it stays
        // pending.
        EXPECT_FALSE(service->Answer(removal).has_value());
        const auto before = Clock::now();
        // Destroying the service must not wait for the silent bus; the test allows it 500 ms.
        service.reset();
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500))
            << "ending the service waited on the bus";
    }
    ::close(listener);
}

// The private daemon runs only the session's services, so nothing owns org.freedesktop.UDisks2 and
// the reason names that service.
TEST(DriveServiceAvailability, ABusWithoutTheServiceSaysSo) {
    if (!HaveDbusDaemon()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    test::TempFolder folder;
    PrivateBus privateBus(folder);
    ASSERT_TRUE(privateBus.Start());
    SystemBusAt bus(privateBus.address());
    std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    const DriveServiceStatus status = SettledStatus(*service);
    EXPECT_EQ(status.state, DriveServiceState::kUnavailable);
    EXPECT_NE(status.reason.find("org.freedesktop.UDisks2"), std::string::npos) << status.reason;
    ExpectRequestsAnsweredUnavailable(*service);
}

TEST(DriveServiceAvailability, ALostBusIsToldAndTheServiceAsksAgain) {
    if (!HaveDbusDaemon()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    test::TempFolder folder;
    PrivateBus privateBus(folder);
    ASSERT_TRUE(privateBus.Start());
    SystemBusAt bus(privateBus.address());
    UdisksTimings quickRetry;
    // A 50,000 µs retry pause lets the service ask the restarted bus again well within the 10 s
    // patience.
    quickRetry.retryUsec = 50'000;
    std::unique_ptr<IDriveService> service = MakeUdisksDriveService(quickRetry);
    // The reason for the missing service is kept as a marker. The first wait runs until the reason
    // changes from it, and the second until it returns.
    const std::string serviceMissing = SettledStatus(*service).reason;

    // Stop sends SIGTERM to the daemon, which drops the service's connection.
    privateBus.Stop();
    const auto until = Clock::now() + kPatience;
    while (service->Status().reason == serviceMissing && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(service->Status().state, DriveServiceState::kUnavailable);
    EXPECT_NE(service->Status().reason.find("system bus"), std::string::npos)
        << service->Status().reason;

    // Back again: asked once more after the retry's pause, it says once more what is missing there.
    ASSERT_TRUE(privateBus.Start());
    // The reason only returns to the missing-service text once the service has reconnected to the
    // new daemon and asked again.
    while (service->Status().reason != serviceMissing && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(service->Status().reason, serviceMissing);
}

}  // namespace
}  // namespace wl
