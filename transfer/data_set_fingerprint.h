#pragma once
// A cheap fingerprint of an analyzer folder that tells the same data set again: the names, sizes
// and modification times of its files, hashed; their contents are never read.

#include <filesystem>
#include <string>

namespace wl {

// "fnv1a64:" and 16 hex digits; empty when the folder cannot be listed.
std::string DataSetFingerprint(const std::filesystem::path& folder);

}  // namespace wl
