/*
 * Windows versions of the same helpers: environment changes go through the wide CRT after UTF-8 to
 * UTF-16 conversion, while root, named pipes and umask have no counterpart here, so they answer
 * false or do nothing.
 */
#include <cstdlib>

#include "common/utf16.h"
#include "tests/support/host.h"

namespace wl::test {
namespace {

// Each UTF-16 unit becomes one 16-bit wchar_t, unchanged.
std::wstring Wide(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

}  // namespace

void SetEnvironment(const std::string& name, const std::string& value) {
    ::_wputenv_s(Wide(name).c_str(), Wide(value).c_str());
}

void UnsetEnvironment(const std::string& name) {
    // An empty value removes the variable.
    ::_wputenv_s(Wide(name).c_str(), L"");
}

std::filesystem::path NameWithoutText(const std::string& before, const std::string& after) {
    return std::filesystem::path(Wide(before) + L'\xD800' + Wide(after));
}

bool RunningAsRoot() {
    return false;
}

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

UmaskScope::UmaskScope(unsigned) {}

UmaskScope::~UmaskScope() = default;

}  // namespace wl::test
