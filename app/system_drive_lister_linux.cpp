/*
 * Builds the Linux drive lister: a MountedDriveLister over the system mount table, with a
 * BlkidLabelProbe for labels the by-label folder lacks.
 */
#include "app/mounted_drive_lister.h"
#include "app/system_drive_lister.h"
#include "app/volume_labels.h"

namespace wl {
namespace {

class SystemMounts : public IDriveLister {
  public:
    SystemMounts() : drives_(kSystemMountInfo, kSystemByLabelFolder, labels_) {}
    bool ListDrives(std::vector<DriveInfo>& drives) override { return drives_.ListDrives(drives); }

  private:
    // Declared before drives_, which keeps a reference to it, so it is constructed first.
    BlkidLabelProbe labels_;
    MountedDriveLister drives_;
};

}  // namespace

std::unique_ptr<IDriveLister> MakeSystemDriveLister() {
    return std::make_unique<SystemMounts>();
}

}  // namespace wl
