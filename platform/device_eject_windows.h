#pragma once
// Asking the Plug and Play manager to eject a device, and what its answer means for a safe
// removal. Windows first asks everyone who uses the device and what lies below it (programs,
// services, drivers, open files); any of them may refuse, and the manager names the one that did.

// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <cfg.h>
#include <cfgmgr32.h>

#include <string>

#include "platform/drive_service.h"

namespace wl {

struct EjectReply {
    CONFIGRET result = CR_FAILURE;
    PNP_VETO_TYPE vetoType = PNP_VetoTypeUnknown;
    // Who refused: a program's path, a service's or device's name; empty when nobody is named.
    std::u16string vetoName;
};

// Requests the eject and waits for Windows' answer, without any message of Windows' own to the
// user (the program tells the outcome itself).
EjectReply RequestEject(DEVINST device);

// The outcome of a removal for Windows' answer: kDone only for an eject nobody refused; a refusal
// as kBusy with who holds the drive, as kNotAuthorized or kGone where that is the reason given.
DriveRequestResult EjectAnswer(const EjectReply& reply);

}  // namespace wl
