#pragma once
// What the tests need of the machine they run on beyond the program's own seams: which platform
// it is (a case that needs what only Linux has skips itself on Windows and says why), its
// environment variables, FIFOs and the umask.

#include <filesystem>
#include <string>

namespace wl::test {

inline constexpr bool kOnWindows = WAYLOAD_TESTS_ON_WINDOWS != 0;

// Why a case, or a row of a case, does not run on Windows.
inline constexpr const char* kNoLinksOnWindows =
    "symbolic links need a privilege on Windows, and the Windows build makes none under wine";
inline constexpr const char* kNoFifosOnWindows = "Windows has no FIFOs";
inline constexpr const char* kNoModesOnWindows =
    "Windows keeps rights in security descriptors, which wine does not store: it derives them "
    "from the Unix modes";

// UTF-8 names and values, on Windows set in the wide environment the program reads.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// Whether this process runs as root, who reads and writes every folder whatever its mode; never on
// Windows.
bool RunningAsRoot();

// A file name that is no exact text: bytes that are not UTF-8 on Linux, a lone surrogate on
// Windows.
std::filesystem::path NameWithoutText(const std::string& before, const std::string& after);

// Makes a FIFO; false on Windows, which has none.
bool MakeFifo(const std::filesystem::path& path);

// Sets the umask for one scope and restores it; Windows has no umask, and nothing changes there.
class UmaskScope {
  public:
    explicit UmaskScope(unsigned mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

  private:
    unsigned previous_ = 0;
};

}  // namespace wl::test
