#pragma once
// The Ui of a transfer whose report goes to the journal: the report is kept before the closing
// message, and the route selection shows which folders were exported before.

#include <functional>

#include "journal/transfer_journal.h"
#include "transfer/forwarding_ui.h"

namespace wl {

class JournalingUi : public ForwardingUi {
  public:
    // `now` gives the time a report is kept with: the wall clock, a test's own.
    JournalingUi(ITransferUi& ui, TransferJournal& journal,
                 std::function<WallTime()> now = WallClockNow);

    // Appends the report; the closing message's note when that failed.
    std::u16string KeepReport(const TransferReport& report) override;
    // Marks the entries exported before, then lets the user choose.
    bool SelectRoutes(std::vector<RouteEntry>& entries) override;

  private:
    TransferJournal& journal_;
    std::function<WallTime()> now_;
};

}  // namespace wl
