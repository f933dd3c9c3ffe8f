#include "win32/device_change.h"

#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace wl {

DeviceNotice DeviceNoticeOf(WPARAM event, const DEV_BROADCAST_HDR& data) {
    DeviceNotice notice;
    switch (event) {
        case DBT_DEVICEREMOVECOMPLETE:
            notice.action = "remove";
            break;
        case DBT_DEVICEARRIVAL:
            notice.action = "add";
            break;
        default:
            notice.action = std::to_string(event);
            break;
    }
    // The class is read only from a notice long enough to hold it.
    if (data.dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE &&
        data.dbch_size >= offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
        const auto& deviceInterface =
            reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W&>(data);
        // Byte for byte, as the registration's filter names it.
        if (std::memcmp(&deviceInterface.dbcc_classguid, &kConverterInterfaceClass, sizeof(GUID)) ==
            0) {
            notice.subsystem = "usb";
            notice.vendorId = kConverterVendorId;
        }
    }
    return notice;
}

}  // namespace wl
