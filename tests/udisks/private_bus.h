#pragma once
// A D-Bus bus of a test's own, put in the place of the system bus, and waiting for the drive
// service's answers with a limit.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/drive_service.h"
#include "tests/support/temp_folder.h"

namespace wl::test {

// Points the drive service at another system bus while it lives.
class SystemBusAt {
  public:
    explicit SystemBusAt(const std::string& address);
    ~SystemBusAt();
    SystemBusAt(const SystemBusAt&) = delete;
    SystemBusAt& operator=(const SystemBusAt&) = delete;
};

// A dbus-daemon with the session's services (UDisks2 is none of them), in the test's folder.
class PrivateBus {
  public:
    explicit PrivateBus(const TempFolder& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Start();
    void Stop();
    const std::string& address() const { return address_; }

  private:
    std::string address_;
    std::filesystem::path pidFile_;
    pid_t pid_ = -1;
};

bool HaveDbusDaemon();

// The status once the service has answered (or after the limit of 10 s).
DriveServiceStatus SettledStatus(IDriveService& service);
// The answer to a request; nothing when it did not come within 10 s.
std::optional<DriveRequestResult> AnswerTo(IDriveService& service, uint64_t ticket);

}  // namespace wl::test
