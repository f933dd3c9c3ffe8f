#include "instrument/com_port_list_windows.h"

// <initguid.h> first: the GUIDs and property keys below are then defined here, not only declared.
#include <initguid.h>
#include <windows.h>

#include <cfgmgr32.h>
#include <devguid.h>
#include <devpkey.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/utf16.h"

namespace wl {
namespace {

// GUID_DEVINTERFACE_COMPORT, whose header belongs to the driver kit.
constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// A wide registry or property text, which need not end with its NUL.
std::string TextOf(const wchar_t* text, size_t bytes) {
    std::u16string_view units(reinterpret_cast<const char16_t*>(text), bytes / sizeof(wchar_t));
    while (!units.empty() && units.back() == u'\0') {
        units.remove_suffix(1);
    }
    return Utf16ToUtf8(units);
}

std::optional<std::string> PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    const HKEY key =
        ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    wchar_t name[256] = {};
    DWORD bytes = sizeof name;
    DWORD type = 0;
    const LSTATUS status =
        ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &bytes);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    std::string text = TextOf(name, bytes);
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

std::optional<std::string> BusReportedDescription(DEVINST device) {
    DEVPROPTYPE type = 0;
    wchar_t text[256] = {};
    ULONG bytes = sizeof text;
    if (::CM_Get_DevNode_PropertyW(device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                   reinterpret_cast<PBYTE>(text), &bytes, 0) != CR_SUCCESS ||
        type != DEVPROP_TYPE_STRING) {
        return std::nullopt;
    }
    std::string description = TextOf(text, bytes);
    return description.empty() ? std::nullopt : std::optional(std::move(description));
}

// Whether a device's hardware ids ("USB\\VID_0403&PID_6001", "FTDIBUS\\VID_0403+PID_6001+...")
// name FTDI's vendor id.
bool HasFtdiVendorId(DEVINST device) {
    DEVPROPTYPE type = 0;
    wchar_t ids[2048] = {};
    ULONG bytes = sizeof ids;
    if (::CM_Get_DevNode_PropertyW(device, &DEVPKEY_Device_HardwareIds, &type,
                                   reinterpret_cast<PBYTE>(ids), &bytes, 0) != CR_SUCCESS ||
        type != DEVPROP_TYPE_STRING_LIST) {
        return false;
    }
    // The list's NULs between the ids do not matter to the search.
    std::string text = TextOf(ids, bytes);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text.find("VID_0403") != std::string::npos;
}

// FTDI's driver hangs the port below the USB device, so the parent may be the one to carry it.
bool IsFtdi(DEVINST device) {
    if (HasFtdiVendorId(device)) {
        return true;
    }
    DEVINST parent = 0;
    return ::CM_Get_Parent(&parent, device, 0) == CR_SUCCESS && HasFtdiVendorId(parent);
}

std::optional<std::string> UsbProduct(DEVINST device) {
    if (auto own = BusReportedDescription(device)) {
        return own;
    }
    DEVINST parent = 0;
    if (::CM_Get_Parent(&parent, device, 0) != CR_SUCCESS) {
        return std::nullopt;
    }
    return BusReportedDescription(parent);
}

// Adds the ports of one device set that are not listed yet; LPT ports share the Ports class.
void AddPorts(HDEVINFO set, std::vector<ComPort>& ports) {
    if (set == INVALID_HANDLE_VALUE) {
        return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const std::optional<std::string> name = PortName(set, device);
        if (!name || !std::string_view(*name).starts_with("COM") ||
            std::any_of(ports.begin(), ports.end(),
                        [&](const ComPort& listed) { return listed.name == *name; })) {
            continue;
        }
        ports.push_back(ComPort{*name, UsbProduct(device.DevInst), IsFtdi(device.DevInst)});
    }
    ::SetupDiDestroyDeviceInfoList(set);
}

}  // namespace

std::vector<ComPort> SetupApiComPorts::List() {
    std::vector<ComPort> ports;
    AddPorts(::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT), ports);
    AddPorts(::SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr,
                                    DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
             ports);
    return ports;
}

}  // namespace wl
