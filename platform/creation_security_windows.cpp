/*
 * Builds the security attributes that new files and folders are created with. The constructor
 * picks a trustee: a world SID allocated here, or the user's SID inside a copy of the process
 * token's TokenUser kept in tokenUser_. Finish writes one GENERIC_ALL entry into a new ACL and
 * sets it as the descriptor's DACL, protected in the user case. It then points attributes_ at the
 * descriptor, so the object must outlive any create call given attributes().
 */
#include "platform/creation_security_windows.h"

#include <aclapi.h>

#include "platform/long_path_windows.h"

namespace wl {

CreationSecurity::CreationSecurity(FileAccess access) {
    ok_ = access == FileAccess::kEveryone ? BuildForEveryone() : BuildForUser();
}

// The ACL from SetEntriesInAclW is released with LocalFree and the SID from
// AllocateAndInitializeSid with FreeSid; either stays null when its build step failed.
CreationSecurity::~CreationSecurity() {
    if (list_ != nullptr) {
        ::LocalFree(list_);
    }
    if (world_ != nullptr) {
        ::FreeSid(world_);
    }
}

bool CreationSecurity::BuildForEveryone() {
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    if (!::AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                    &world_)) {
        world_ = nullptr;
        return false;
    }
    return Finish(world_, TRUSTEE_IS_WELL_KNOWN_GROUP, false);
}

bool CreationSecurity::BuildForUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Kept as a member because the trustee SID handed to Finish points into this buffer.
    tokenUser_.resize(size);
    const bool known =
        size != 0 && ::GetTokenInformation(token, TokenUser, tokenUser_.data(), size, &size);
    ::CloseHandle(token);
    if (!known) {
        return false;
    }
    const auto* user = reinterpret_cast<const TOKEN_USER*>(tokenUser_.data());
    // Protected: nothing the parent folder passes on widens it.
    return Finish(user->User.Sid, TRUSTEE_IS_USER, true);
}

bool CreationSecurity::Finish(PSID trustee, TRUSTEE_TYPE type, bool isProtected) {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = GENERIC_ALL;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = type;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(trustee);
    // SetEntriesInAclW returns its error instead of setting it, so it is stored where ok()'s
    // callers read it through GetLastError.
    if (const DWORD result = ::SetEntriesInAclW(1, &entry, nullptr, &list_);
        result != ERROR_SUCCESS) {
        list_ = nullptr;
        ::SetLastError(result);
        return false;
    }
    if (!::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, list_, FALSE)) {
        return false;
    }
    if (isProtected &&
        !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return false;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
}

bool CreateFolderWithAccess(const std::filesystem::path& path, FileAccess access) {
    if (path.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    CreationSecurity security(access);
    return security.ok() &&
           ::CreateDirectoryW(ExtendedPath(path).c_str(), security.attributes()) != 0;
}

}  // namespace wl
