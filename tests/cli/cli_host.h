#pragma once
// What the CLI tests need of Linux beyond running the program: a small disk that fills up, and a
// pseudo-terminal standing for a converter. Neither exists on Windows, where the cases that need
// them skip themselves.

#include <filesystem>
#include <string>

namespace wl::test {

// Mounts a tmpfs of `size` ("64k") on `folder`; false unless root on Linux.
bool MountSmallDisk(const std::filesystem::path& folder, const std::string& size);
void UnmountSmallDisk(const std::filesystem::path& folder);

// A pseudo-terminal, its device readable by its owner alone, standing for a converter that is
// there but cannot be opened: held by another program, or not the user's.
class RefusingConverter {
  public:
    RefusingConverter();
    RefusingConverter(const RefusingConverter&) = delete;
    RefusingConverter& operator=(const RefusingConverter&) = delete;
    ~RefusingConverter();

    bool ok() const { return master_ >= 0; }
    const std::string& port() const { return port_; }

    // Opens the converter's end as another program would, with `locked` also its lock taken.
    bool Hold(bool locked);
    void Release();

  private:
    int master_ = -1;
    int holder_ = -1;
    std::string port_;
};

}  // namespace wl::test
