/*
 * Lists Windows logical drives through the IVolumeCalls interface. SplitDriveStrings cuts the
 * NUL-separated root list, and ListDrives drops roots A and B and any root whose volume
 * information or path conversion fails.
 */
#include "app/logical_drives.h"

#include "common/utf16.h"

namespace wl {
namespace {

bool IsFloppyRoot(const std::u16string& root) {
    const char16_t letter = root.empty() ? u'\0' : root.front();
    return letter == u'A' || letter == u'a' || letter == u'B' || letter == u'b';
}

}  // namespace

std::vector<std::u16string> SplitDriveStrings(const std::u16string& list) {
    std::vector<std::u16string> roots;
    // Stops at the first empty text or at the end: C:\, NUL, E:\, NUL, NUL gives "C:\" and "E:\";
    // a last root without a NUL is still taken.
    for (size_t start = 0; start < list.size();) {
        const size_t end = list.find(u'\0', start);
        if (end == start) {
            break;
        }
        roots.push_back(list.substr(start, end - start));
        if (end == std::u16string::npos) {
            break;
        }
        start = end + 1;
    }
    return roots;
}

bool LogicalDriveLister::ListDrives(std::vector<DriveInfo>& drives) {
    drives.clear();
    for (const std::u16string& root : SplitDriveStrings(volumes_.LogicalDriveStrings())) {
        if (IsFloppyRoot(root)) {
            continue;
        }
        const std::optional<VolumeInfo> volume = volumes_.Volume(root);
        const std::optional<std::filesystem::path> path = Utf16ToPath(root);
        if (volume && path) {
            drives.push_back(
                {*path, Utf16ToUtf8(volume->label), VolumeIdentity{volume->serial, 0}});
        }
    }
    return true;
}

}  // namespace wl
