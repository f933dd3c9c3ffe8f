#pragma once
// A stand-in for UDisks2 on a private bus: one file system on one drive, whose answers a test
// sets (a busy unmount, a refused power-off, a service that never answers) and whose calls it
// reads back. It serves from a thread of its own with its own sd-bus connection.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace wl::test {

struct FakeUdisksSetup {
    // Where the file system is mounted now; empty when it is not. A mount puts it at mountTarget.
    std::string mountPoint;
    std::string mountTarget;
    bool canPowerOff = false;
    bool ejectable = false;
    // The D-Bus error name Unmount or PowerOff and Eject answer with; none for success.
    std::string unmountError;
    std::string powerOffError;
    // false: GetManagedObjects is never answered, as by a hung service.
    bool answersSnapshots = true;
};

inline constexpr const char* kFakeVolume = "/org/freedesktop/UDisks2/block_devices/sdz1";
inline constexpr const char* kFakeDrive = "/org/freedesktop/UDisks2/drives/Fake_Stick";

class FakeUdisks {
  public:
    // Serves as org.freedesktop.UDisks2 on the bus at `address`; `ok()` tells whether it could.
    FakeUdisks(const std::string& address, const FakeUdisksSetup& setup);
    ~FakeUdisks();
    FakeUdisks(const FakeUdisks&) = delete;
    FakeUdisks& operator=(const FakeUdisks&) = delete;

    bool ok() const { return bus_ != nullptr; }
    // The methods called, in order: "Mount", "Unmount", "PowerOff", "Eject".
    std::vector<std::string> Calls();

    // Answers one call to its objects (the bus's callback).
    int Handle(sd_bus_message* message);

  private:
    int ReplyManagedObjects(sd_bus_message* call);
    int ReplyProperty(sd_bus_message* call);
    void Serve();

    std::mutex mutex_;
    FakeUdisksSetup setup_;
    std::vector<std::string> calls_;
    sd_bus* bus_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};

}  // namespace wl::test
