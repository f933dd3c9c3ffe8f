/*
 * Test helpers that replace the system bus and wait on the drive service. SystemBusAt sets
 * DBUS_SYSTEM_BUS_ADDRESS for its lifetime. PrivateBus launches a forking dbus-daemon through the
 * shell on a socket in the test folder, takes its pid from the printed pid file, and stops it with
 * SIGTERM. SettledStatus and AnswerTo poll the service every 2 ms for up to 10 s.
 */
#include "tests/udisks/private_bus.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/host.h"

namespace wl::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

SystemBusAt::SystemBusAt(const std::string& address) {
    SetEnvironment("DBUS_SYSTEM_BUS_ADDRESS", address);
}

SystemBusAt::~SystemBusAt() {
    // The variable is unset, not restored, so any earlier value is lost.
    UnsetEnvironment("DBUS_SYSTEM_BUS_ADDRESS");
}

PrivateBus::PrivateBus(const TempFolder& folder)
    : address_("unix:path=" + (folder / "bus").string()), pidFile_(folder / "bus.pid") {}

PrivateBus::~PrivateBus() {
    Stop();
}

bool PrivateBus::Start() {
    // With --fork, the command returns only after the daemon has started; --print-pid writes the
    // daemon's pid into the pid file.
    const std::string command = "dbus-daemon --session --fork --print-pid --address=" + address_ +
                                " > " + pidFile_.string();
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    pid_ = std::stoi(ReadFile(pidFile_));
    return true;
}

void PrivateBus::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Clearing pid_ means a second Stop, or the destructor after Stop, sends no signal, and
        // Start can run again.
        pid_ = -1;
    }
}

bool HaveDbusDaemon() {
    return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
}

DriveServiceStatus SettledStatus(IDriveService& service) {
    const auto until = Clock::now() + kPatience;
    // At the deadline the last status is returned as it stands, which may still be kStarting.
    while (service.Status().state == DriveServiceState::kStarting && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return service.Status();
}

std::optional<DriveRequestResult> AnswerTo(IDriveService& service, uint64_t ticket) {
    const auto until = Clock::now() + kPatience;
    for (;;) {
        // Answer hands each answer out once, so the value found here is no longer available from
        // the service.
        if (std::optional<DriveRequestResult> answer = service.Answer(ticket)) {
            return answer;
        }
        if (Clock::now() >= until) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace wl::test
