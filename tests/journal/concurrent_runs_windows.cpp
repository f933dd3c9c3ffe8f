// Programs started with CreateProcessW and waited for on their process handles.

#include <windows.h>

#include "tests/journal/concurrent_runs.h"
#include "tests/support/command_line_windows.h"

namespace wl::test {

std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<HANDLE> processes;
    for (const std::vector<std::string>& command : commands) {
        // CreateProcessW may write into the command line it is given, so the line is kept in a
        // mutable std::wstring.
        std::wstring line = CommandLine(command);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // With no application name, the program is taken from the first token of the line; a
        // failed start pushes nullptr so the codes stay aligned with the commands.
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process)) {
            processes.push_back(nullptr);
            continue;
        }
        ::CloseHandle(process.hThread);
        // Only the process handle is kept, since nothing waits on the thread; it is closed after
        // its exit code is read.
        processes.push_back(process.hProcess);
    }
    std::vector<int> codes;
    for (const HANDLE process : processes) {
        DWORD code = 0;
        // A failed wait or exit-code query gives -1, as a failed start does; the handle is closed
        // in both cases below.
        if (process == nullptr || ::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
            !::GetExitCodeProcess(process, &code)) {
            codes.push_back(-1);
        } else {
            // The DWORD code is cast to int, so a code above INT_MAX, such as 0xC0000005, comes
            // out negative.
            codes.push_back(static_cast<int>(code));
        }
        if (process != nullptr) {
            ::CloseHandle(process);
        }
    }
    return codes;
}

}  // namespace wl::test
