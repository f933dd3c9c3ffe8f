#include "tests/cli/cli_host.h"

namespace wl::test {

// Windows has neither mounts nor pseudo-terminals: the cases that need them skip themselves, and
// these answer that nothing could be had.
bool MountSmallDisk(const std::filesystem::path&, const std::string&) {
    return false;
}

void UnmountSmallDisk(const std::filesystem::path&) {}

RefusingConverter::RefusingConverter() = default;

RefusingConverter::~RefusingConverter() = default;

bool RefusingConverter::Hold(bool) {
    return false;
}

void RefusingConverter::Release() {}

}  // namespace wl::test
