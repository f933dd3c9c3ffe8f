#pragma once
// The drive service on UDisks2 with timings of the caller's choosing (the tests' shorter retry);
// MakeSystemDriveService() makes it with the usual ones.

#include <memory>

#include "platform/drive_service.h"
#include "platform/udisks_worker_linux.h"

namespace wl {

std::unique_ptr<IDriveService> MakeUdisksDriveService(const UdisksTimings& timings);

}  // namespace wl
