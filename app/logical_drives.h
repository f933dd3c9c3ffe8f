#pragma once
// The drives as Windows lists them: every root of GetLogicalDriveStringsW ("C:\", "E:\", in
// letter order) whose volume information can be read, with its volume label. Drives A and B are
// never queried: asking a floppy drive without a disk stalls or prompts. Written against the two
// calls, so that the rule can be tested anywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/drive_list.h"

namespace wl {

// What GetVolumeInformationW tells of a drive.
struct VolumeInfo {
    std::u16string label;
    uint32_t serial = 0;
};

class IVolumeCalls {
  public:
    virtual ~IVolumeCalls() = default;
    // The drive roots as consecutive NUL-terminated texts, ending with an empty one.
    virtual std::u16string LogicalDriveStrings() = 0;
    // The volume label and serial number of `root`, or nothing when its volume information
    // cannot be read.
    virtual std::optional<VolumeInfo> Volume(const std::u16string& root) = 0;
};

// The roots of a list of consecutive NUL-terminated texts, up to the first empty one.
std::vector<std::u16string> SplitDriveStrings(const std::u16string& list);

class LogicalDriveLister : public IDriveLister {
  public:
    explicit LogicalDriveLister(IVolumeCalls& volumes) : volumes_(volumes) {}

    // In the platform's order; a drive whose volume information cannot be read is left out.
    bool ListDrives(std::vector<DriveInfo>& drives) override;

  private:
    IVolumeCalls& volumes_;
};

}  // namespace wl
