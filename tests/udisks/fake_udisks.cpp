/*
 * A fake UDisks2 service used by the tests. The constructor connects as a client to the given bus
 * address, registers a fallback handler for every path under /org/freedesktop/UDisks2, claims the
 * well-known name, and then starts a thread that runs the sd-bus loop. Handle runs on that thread
 * under the mutex and sorts each call by interface and member. It answers snapshots and property
 * reads from setup_, records Mount, Unmount, PowerOff and Eject, and answers each with setup_'s
 * errors. Mount and Unmount change setup_.mountPoint, so later snapshots show the new state.
 */
#include "tests/udisks/fake_udisks.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "tests/udisks/bus_message_builder.h"

namespace wl::test {
namespace {

constexpr const char* kErrorPrefix = "org.freedesktop.UDisks2.Error.";

bool Is(sd_bus_message* message, const char* interface, const char* member) {
    return sd_bus_message_is_method_call(message, interface, member) > 0;
}

// UDisks2's words for its errors, near enough for the caller to pass them on.
std::string WordsFor(const std::string& error) {
    // The check is a substring match, so NotAuthorizedCanObtain also gets the not-authorized
    // words. Any other name reads "Error " plus the name, for example "Error Failed".
    if (error.find("DeviceBusy") != std::string::npos) {
        return "Error unmounting /dev/sdz1: target is busy";
    }
    if (error.find("NotAuthorized") != std::string::npos) {
        return "Not authorized to perform operation";
    }
    return "Error " + error;
}

// This is sd-bus's callback, which passes the call to Handle. A positive result means the call was
// handled; 0 leaves it to sd-bus.
int OnMessage(sd_bus_message* message, void* fake, sd_bus_error* /*error*/) {
    return static_cast<FakeUdisks*>(fake)->Handle(message);
}

}  // namespace

FakeUdisks::FakeUdisks(const std::string& address, const FakeUdisksSetup& setup) : setup_(setup) {
    sd_bus* bus = nullptr;
    // On any failure bus_ stays null, so ok() reports false and no server thread is started.
    if (sd_bus_new(&bus) < 0) {
        return;
    }
    // sd_bus_set_bus_client makes the connection greet a bus daemon. Without it, requesting a name
    // on the private daemon would not work.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0 ||
        sd_bus_add_fallback(bus, nullptr, "/org/freedesktop/UDisks2", OnMessage, this) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.UDisks2", 0) < 0) {
        sd_bus_close_unref(bus);
        return;
    }
    bus_ = bus;
    // The thread is started last, after bus_ is set, because Serve uses bus_ from its first
    // iteration.
    server_ = std::thread([this] { Serve(); });
}

FakeUdisks::~FakeUdisks() {
    // stopping_ is set before the join. sd_bus_wait in Serve wakes at least every 20 ms, so the
    // loop sees the flag soon after.
    stopping_ = true;
    if (server_.joinable()) {
        server_.join();
    }
    if (bus_ != nullptr) {
        // Flushing first sends any replies still queued before the connection closes.
        sd_bus_flush_close_unref(bus_);
    }
}

std::vector<std::string> FakeUdisks::Calls() {
    // Handle appends to calls_ from the server thread, so the list is copied under the same mutex.
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeUdisks::Serve() {
    while (!stopping_) {
        // This processes messages until sd_bus_process reports nothing more to do, then sleeps up
        // to 20,000 µs for new traffic.
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_wait(bus_, 20'000);
    }
}

int FakeUdisks::Handle(sd_bus_message* message) {
    std::lock_guard lock(mutex_);
    const std::string path = sd_bus_message_get_path(message);
    if (Is(message, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects")) {
        // Not answered at all: the caller's time-out is all it gets.
        return setup_.answersSnapshots ? ReplyManagedObjects(message) : 1;
    }
    if (Is(message, "org.freedesktop.DBus.Properties", "Get")) {
        return ReplyProperty(message);
    }
    if (Is(message, kFilesystemInterface, "Mount") && path == kFakeVolume) {
        calls_.push_back("Mount");
        if (!setup_.mountPoint.empty()) {
            // AlreadyMounted is an error reply that still carries the current mount point in its
            // message.
            return sd_bus_reply_method_errorf(
                message, "org.freedesktop.UDisks2.Error.AlreadyMounted",
                "Device /dev/sdz1 is already mounted at `%s'.", setup_.mountPoint.c_str());
        }
        // A successful mount moves the file system to mountTarget and replies with that path.
        setup_.mountPoint = setup_.mountTarget;
        return sd_bus_reply_method_return(message, "s", setup_.mountPoint.c_str());
    }
    if (Is(message, kFilesystemInterface, "Unmount") && path == kFakeVolume) {
        calls_.push_back("Unmount");
        if (!setup_.unmountError.empty()) {
            return sd_bus_reply_method_errorf(message, (kErrorPrefix + setup_.unmountError).c_str(),
                                              "%s", WordsFor(setup_.unmountError).c_str());
        }
        // Clearing mountPoint makes later snapshots and property reads show the file system
        // unmounted.
        setup_.mountPoint.clear();
        return sd_bus_reply_method_return(message, "");
    }
    if ((Is(message, kDriveInterface, "PowerOff") || Is(message, kDriveInterface, "Eject")) &&
        path == kFakeDrive) {
        // The member name recorded is "PowerOff" or "Eject"; powerOffError applies to both.
        calls_.push_back(sd_bus_message_get_member(message));
        if (!setup_.powerOffError.empty()) {
            return sd_bus_reply_method_errorf(message,
                                              (kErrorPrefix + setup_.powerOffError).c_str(), "%s",
                                              WordsFor(setup_.powerOffError).c_str());
        }
        return sd_bus_reply_method_return(message, "");
    }
    // Returning 0 for any other call or path lets sd-bus go on to its own handling.
    return 0;
}

int FakeUdisks::ReplyManagedObjects(sd_bus_message* call) {
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    // The builder helpers nest the snapshot as a{oa{sa{sv}}}. It has two objects: the volume with
    // its Block and Filesystem interfaces, and the drive with its Drive interface.
    Open(reply, 'a', "{oa{sa{sv}}}");
    Object(reply, kFakeVolume, [&] {
        Interface(reply, kBlockInterface, [&] {
            Property(reply, "Device", "ay", [&] { ByteString(reply, "/dev/sdz1"); });
            Property(reply, "IdLabel", "s", [&] { sd_bus_message_append(reply, "s", "TKB_0003"); });
            Property(reply, "Drive", "o", [&] { sd_bus_message_append(reply, "o", kFakeDrive); });
        });
        Interface(reply, kFilesystemInterface, [&] {
            Property(reply, "MountPoints", "aay", [&] {
                // When the file system is not mounted, MountPoints is an empty array rather than
                // holding an empty string.
                ByteStrings(reply, setup_.mountPoint.empty()
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{setup_.mountPoint});
            });
        });
    });
    Object(reply, kFakeDrive, [&] {
        Interface(reply, kDriveInterface, [&] {
            Property(reply, "CanPowerOff", "b",
                     [&] { sd_bus_message_append(reply, "b", setup_.canPowerOff); });
            Property(reply, "Ejectable", "b",
                     [&] { sd_bus_message_append(reply, "b", setup_.ejectable); });
        });
    });
    Close(reply);
    // A null bus means the reply goes out on the bus the call came in on.
    const int result = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return result < 0 ? result : 1;
}

// Only MountPoints is answered as aay. Every other property name, on any interface, is answered
// with the Device byte string.
int FakeUdisks::ReplyProperty(sd_bus_message* call) {
    const char* interface = nullptr;
    const char* name = nullptr;
    // If the arguments cannot be read, returning 0 hands the call back to sd-bus.
    if (sd_bus_message_read(call, "ss", &interface, &name) < 0) {
        return 0;
    }
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    if (std::strcmp(name, "MountPoints") == 0) {
        Open(reply, 'v', "aay");
        ByteStrings(reply, setup_.mountPoint.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{setup_.mountPoint});
        Close(reply);
    } else {
        Open(reply, 'v', "ay");
        ByteString(reply, "/dev/sdz1");
        Close(reply);
    }
    const int result = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return result < 0 ? result : 1;
}

}  // namespace wl::test
