/*
 * Finds the Plug and Play node of a numbered disk and the ancestor that an eject request should go
 * to. DiskDevice walks the present disk interfaces, opens each interface path and compares
 * IOCTL_STORAGE_GET_DEVICE_NUMBER's type and number with the ones sought, stopping at the first
 * match. RemovableDevice then climbs the device tree from that node to the first one whose
 * capabilities mark it removable.
 */
#include "platform/disk_device_windows.h"

// <initguid.h> first: GUID_DEVINTERFACE_DISK is then defined here, not only declared.
#include <initguid.h>
#include <windows.h>

#include <setupapi.h>
#include <winioctl.h>

#include <vector>

namespace wl {
namespace {

// Whether the disk behind a device interface path has the given number.
bool HasNumber(const wchar_t* interfacePath, const DiskNumber& disk) {
    // Access 0 opens the device for queries only, so no read or write rights are needed.
    const HANDLE handle = ::CreateFileW(interfacePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    STORAGE_DEVICE_NUMBER number{};
    DWORD returned = 0;
    const BOOL answered = ::DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0,
                                            &number, sizeof number, &returned, nullptr);
    ::CloseHandle(handle);
    return answered && number.DeviceType == disk.deviceType && number.DeviceNumber == disk.number;
}

bool CanBeRemoved(DEVINST device) {
    ULONG capabilities = 0;
    ULONG length = sizeof capabilities;
    return ::CM_Get_DevNode_Registry_PropertyW(device, CM_DRP_CAPABILITIES, nullptr, &capabilities,
                                               &length, 0) == CR_SUCCESS &&
           (capabilities & CM_DEVCAP_REMOVABLE) != 0;
}

}  // namespace

std::optional<DEVINST> DiskDevice(const DiskNumber& disk) {
    // Any other device type returns nothing without enumerating the disk interfaces.
    if (disk.deviceType != FILE_DEVICE_DISK) {
        return std::nullopt;
    }
    const HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISK, nullptr, nullptr,
                                                DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<DEVINST> found;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD i = 0; !found && ::SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK,
                                                              i, &interfaceData);
         ++i) {
        // Asked first for the size the interface's path needs.
        DWORD size = 0;
        ::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, nullptr, 0, &size, nullptr);
        // The sizing call above fails by design and only reports the size; a size below the detail
        // header's means no usable path, so the interface is skipped.
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            continue;
        }
        std::vector<unsigned char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // cbSize holds the fixed header's size, not the buffer's, as SetupAPI requires.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (::SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, size, nullptr,
                                               &device) &&
            HasNumber(detail->DevicePath, disk)) {
            found = device.DevInst;
        }
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return found;
}

DEVINST RemovableDevice(DEVINST disk) {
    // A disk lies a few levels below the root (disk, USB device, hub, controller, ...); the bound
    // keeps a tree that loops from holding the removal forever.
    constexpr int kDeepestAncestor = 16;
    DEVINST device = disk;
    for (int level = 0; level < kDeepestAncestor; ++level) {
        if (CanBeRemoved(device)) {
            return device;
        }
        DEVINST parent = 0;
        // Having no parent at the root, or a node reported as its own parent, ends the climb.
        if (::CM_Get_Parent(&parent, device, 0) != CR_SUCCESS || parent == device) {
            break;
        }
        device = parent;
    }
    // When no node within 16 levels is marked removable, the disk node itself is returned.
    return disk;
}

}  // namespace wl
