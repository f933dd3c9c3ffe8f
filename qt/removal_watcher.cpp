/*
 * Watches udev for events on usb and tty devices and hands each one to a handler on the thread
 * that runs the Qt event loop. Start opens a udev context and a netlink monitor filtered to those
 * two subsystems, then puts a QSocketNotifier on the monitor's descriptor so that ReadEvents runs
 * whenever the socket is readable. ReadEvents drains the queue, turning each device into a
 * DeviceNotice with its action, subsystem and vendor id. Stop releases the notifier, monitor and
 * context, and the destructor calls it.
 */
#include "qt/removal_watcher.h"

#include <libudev.h>

#include <QSocketNotifier>
#include <utility>

namespace wl {
namespace {

// A missing property becomes an empty string, so no field of a notice is built from a null
// pointer.
std::string PropertyOf(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value ? value : "";
}

}  // namespace

RemovalWatcher::RemovalWatcher(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

RemovalWatcher::~RemovalWatcher() {
    Stop();
}

bool RemovalWatcher::Start() {
    // A second Start while already listening keeps the existing monitor and notifier.
    if (monitor_ != nullptr) {
        return true;
    }
    udev_ = udev_new();
    if (udev_ != nullptr) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    }
    // Each step runs only if the one before it succeeded, and the first failure stops the chain.
    const bool listening =
        monitor_ != nullptr &&
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) >= 0 &&
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0;
    // Stop frees whatever part of the setup was made, leaving all three pointers null so Start can
    // be tried again.
    if (!listening) {
        Stop();
        return false;
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    return true;
}

// The notifier goes first, before the monitor whose descriptor it watches is released.
void RemovalWatcher::Stop() {
    delete notifier_;
    notifier_ = nullptr;
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
        udev_ = nullptr;
    }
}

void RemovalWatcher::ReadEvents() {
    // The monitor's socket is non-blocking: take every queued event, then return to the loop.
    while (monitor_ != nullptr) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (device == nullptr) {
            return;
        }
        DeviceNotice notice;
        const char* action = udev_device_get_action(device);
        const char* subsystem = udev_device_get_subsystem(device);
        notice.action = action ? action : "";
        notice.subsystem = subsystem ? subsystem : "";
        notice.vendorId = PropertyOf(device, "ID_VENDOR_ID");
        // When udev gives no ID_VENDOR_ID, the vendor is taken from the PRODUCT property instead.
        if (notice.vendorId.empty()) {
            notice.vendorId = VendorIdOfUsbProduct(PropertyOf(device, "PRODUCT"));
        }
        // The device is released before the handler runs; the notice holds its own copies of the
        // strings.
        udev_device_unref(device);
        handler_(notice);
    }
}

}  // namespace wl
