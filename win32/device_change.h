#pragma once
// WM_DEVICECHANGE as the controller's device notice: the window registers for the device
// interface of the converter's driver, whose removal lets the serial link go.

#include <windows.h>
// After windows.h, whose types it uses.
#include <dbt.h>

#include "app/device_notice.h"

namespace wl {

// The device-interface class of the USB-serial converter's driver.
inline constexpr GUID kConverterInterfaceClass = {
    0x219D0508, 0x57A8, 0x4FF5, {0x97, 0xA1, 0xBD, 0x86, 0x58, 0x7C, 0x6C, 0x7E}};

// The notice of one WM_DEVICECHANGE whose data is present: "remove" for a removal complete,
// "add" for an arrival, the event's number otherwise; of the converter (subsystem "usb", vendor
// 0403) when the data is a device-interface notice of its class, of no device otherwise.
DeviceNotice DeviceNoticeOf(WPARAM event, const DEV_BROADCAST_HDR& data);

}  // namespace wl
