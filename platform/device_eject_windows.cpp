#include "platform/device_eject_windows.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "common/utf16.h"
#include "platform/file_error.h"

namespace wl {
namespace {

using EjectCall = CONFIGRET(WINAPI*)(DEVINST, PPNP_VETO_TYPE, LPWSTR, ULONG, ULONG);
using ErrorOfResultCall = DWORD(WINAPI*)(CONFIGRET, DWORD);

// Found once and kept: the library stays loaded for the program's life.
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
    const HMODULE module = ::LoadLibraryW(library);
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Looked up when needed rather than imported: Windows has the eject in cfgmgr32.dll and, for the
// older programs, in setupapi.dll; wine only in the latter. An import from the wrong one would
// keep every program that links this layer from starting at all.
EjectCall FindEjectCall() {
    static const EjectCall found = [] {
        for (const wchar_t* library : {L"cfgmgr32.dll", L"setupapi.dll"}) {
            if (const auto call = SystemFunction<EjectCall>(library, "CM_Request_Device_EjectW")) {
                return call;
            }
        }
        return EjectCall{};
    }();
    return found;
}

// The system's words for a configuration manager's result, through the error code Windows 8 and
// later map it to; the bare number where there is no such mapping.
std::string ResultWords(CONFIGRET result) {
    static const auto errorOf =
        SystemFunction<ErrorOfResultCall>(L"cfgmgr32.dll", "CM_MapCrToWin32Err");
    constexpr DWORD kNoMapping = 0xFFFFFFFF;
    const DWORD error = errorOf != nullptr ? errorOf(result, kNoMapping) : kNoMapping;
    const std::string number = "configuration manager result " + std::to_string(result);
    if (error == kNoMapping) {
        return number;
    }
    return Utf16ToUtf8(SystemErrorWords(static_cast<int>(error))) + " (" + number + ")";
}

DriveRequestResult Result(DriveRequestOutcome outcome, std::string detail) {
    DriveRequestResult result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

struct VetoMeaning {
    PNP_VETO_TYPE type;
    DriveRequestOutcome outcome;
    // Followed by the veto's name where Windows gives one: "held by a program: C:\...\x.exe".
    std::string_view words;
};

using O = DriveRequestOutcome;

constexpr VetoMeaning kVetoes[] = {
    {PNP_VetoLegacyDevice, O::kBusy, "held by a legacy device"},
    {PNP_VetoPendingClose, O::kBusy, "held by files still being closed"},
    {PNP_VetoWindowsApp, O::kBusy, "held by a program"},
    {PNP_VetoWindowsService, O::kBusy, "held by a service"},
    {PNP_VetoOutstandingOpen, O::kBusy, "held by open files"},
    {PNP_VetoDevice, O::kBusy, "held by a device"},
    {PNP_VetoDriver, O::kBusy, "held by a driver"},
    {PNP_VetoNonDisableable, O::kBusy, "held by Windows itself"},
    {PNP_VetoLegacyDriver, O::kBusy, "held by a legacy driver"},
    {PNP_VetoTypeUnknown, O::kBusy, "held by something Windows does not name"},
    {PNP_VetoIllegalDeviceRequest, O::kFailed, "Windows cannot eject this device"},
    {PNP_VetoInsufficientPower, O::kFailed, "refused for want of power"},
    {PNP_VetoInsufficientRights, O::kNotAuthorized, "not allowed to this user"},
    {PNP_VetoAlreadyRemoved, O::kGone, "already removed"},
};

DriveRequestResult VetoAnswer(const EjectReply& reply) {
    const std::string name = Utf16ToUtf8(reply.vetoName);
    for (const VetoMeaning& veto : kVetoes) {
        if (veto.type == reply.vetoType) {
            std::string words(veto.words);
            return Result(veto.outcome, name.empty() ? words : words + ": " + name);
        }
    }
    return Result(O::kBusy, "held by a veto of type " + std::to_string(reply.vetoType) +
                                (name.empty() ? "" : ": " + name));
}

}  // namespace

EjectReply RequestEject(DEVINST device) {
    EjectReply reply;
    const EjectCall eject = FindEjectCall();
    if (eject == nullptr) {
        reply.result = CR_CALL_NOT_IMPLEMENTED;
        return reply;
    }
    // With a place for the veto, Windows shows no message of its own.
    wchar_t name[MAX_PATH] = {};
    reply.result = eject(device, &reply.vetoType, name, static_cast<ULONG>(std::size(name)), 0);
    reply.vetoName.assign(reinterpret_cast<const char16_t*>(name));
    return reply;
}

DriveRequestResult EjectAnswer(const EjectReply& reply) {
    // A named veto counts whatever the result says: nothing was ejected then.
    if (reply.vetoType != PNP_VetoTypeUnknown || reply.result == CR_REMOVE_VETOED ||
        reply.result == CR_QUERY_VETOED) {
        return VetoAnswer(reply);
    }
    switch (reply.result) {
        case CR_SUCCESS: {
            DriveRequestResult done = Result(O::kDone, {});
            done.poweredOff = true;
            return done;
        }
        case CR_ACCESS_DENIED:
            return Result(O::kNotAuthorized, ResultWords(reply.result));
        case CR_NO_SUCH_DEVNODE:
        case CR_INVALID_DEVNODE:
        case CR_DEVICE_NOT_THERE:
            return Result(O::kGone, ResultWords(reply.result));
        default:
            return Result(O::kFailed, ResultWords(reply.result));
    }
}

}  // namespace wl
