#pragma once
// Who may use what the program creates on Windows, as the security attributes to create it with:
// everyone with full access (the world's identifier S-1-1-0, GENERIC_ALL, set explicitly, no
// inheritance), or the user alone (a protected list holding only the user's own identifier).

// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <accctrl.h>

#include <filesystem>
#include <vector>

#include "platform/byte_file.h"

namespace wl {

class CreationSecurity {
  public:
    explicit CreationSecurity(FileAccess access);
    CreationSecurity(const CreationSecurity&) = delete;
    CreationSecurity& operator=(const CreationSecurity&) = delete;
    ~CreationSecurity();

    // False when the descriptor could not be built; GetLastError says why.
    bool ok() const { return ok_; }
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

  private:
    bool BuildForEveryone();
    bool BuildForUser();
    bool Finish(PSID trustee, TRUSTEE_TYPE type, bool isProtected);

    PSID world_ = nullptr;
    std::vector<BYTE> tokenUser_;
    PACL list_ = nullptr;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ok_ = false;
};

// Creates one folder with the given access; false (GetLastError says why) when it could not be
// made, also when something is there already.
bool CreateFolderWithAccess(const std::filesystem::path& path, FileAccess access);

}  // namespace wl
