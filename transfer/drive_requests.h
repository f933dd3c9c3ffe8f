#pragma once
// Waiting for the desktop's drive service while a transfer runs, and what to tell the user when
// a request did not succeed.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/drive_service.h"
#include "transfer/transfer_ui.h"

namespace wl {

// How long a mount may take: a polkit agent may be asking the operator for a password. A little
// longer than UDisks2's own limit on the call, so that its answer is the one told.
inline constexpr uint32_t kMountLimitMs = 310'000;
// How long a safe removal may take: what the system still holds for a slow stick is written first.
inline constexpr uint32_t kRemovalLimitMs = 600'000;

// The answer to a request, or that none came in time.
struct AwaitedAnswer {
    DriveRequestResult result;
    bool timedOut = false;
};

// Shows `text` on a strip while the service works on request `ticket` and waits for the answer on
// the Ui's clock (the window keeps painting), at most `limitMs`.
AwaitedAnswer AwaitDriveRequest(ITransferUi& ui, IDriveService& service, uint64_t ticket,
                                const std::u16string& text, uint32_t limitMs);

// The lines that say why a request failed and what helps, after the line that says what failed.
// `removal`: the drive must not be unplugged yet, and is told so.
std::u16string DriveFailureReason(const AwaitedAnswer& answer, uint32_t limitMs, bool removal);

// One error box: what failed, then the reason's lines; a script is told "SUBJECT: REASON" in one
// line.
void ShowDriveFailure(ITransferUi& ui, const std::u16string& whatFailed,
                      const std::u16string& subject, const std::u16string& reason);

}  // namespace wl
