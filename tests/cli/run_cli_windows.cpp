// wayload-cli started with CreateProcessW: its command line in UTF-16, stdout and stderr read
// through pipes, stdin the NUL device, %TMP% and %TEMP% pointing at the test's temporary folder.

#include <windows.h>

#include <cwctype>
#include <thread>

#include "tests/cli/run_cli.h"
#include "tests/support/command_line_windows.h"

namespace wl::test {
namespace {

bool NamesVariable(const std::wstring& entry, const std::wstring& name) {
    if (entry.size() <= name.size() || entry[name.size()] != L'=') {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(entry[i]) != std::towupper(name[i])) {
            return false;
        }
    }
    return true;
}

// This process's environment with TMP and TEMP replaced, as CreateProcessW takes it.
std::wstring EnvironmentWithTemp(const fs::path& tempFolder) {
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        if (!NamesVariable(text, L"TMP") && !NamesVariable(text, L"TEMP")) {
            block += text + L'\0';
        }
    }
    ::FreeEnvironmentStringsW(strings);
    block += L"TMP=" + tempFolder.native() + L'\0';
    block += L"TEMP=" + tempFolder.native() + L'\0';
    return block + L'\0';
}

// A pipe whose writing end the child inherits; its reading end stays here.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

Pipe InheritedPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe pipe;
    if (::CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) {
        ::SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    }
    return pipe;
}

// Everything written into the pipe until its last writer closes it.
void Drain(HANDLE pipe, std::string& bytes) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
}

}  // namespace

Outcome RunCli(const fs::path& folder, std::vector<std::string> args, const Terminals& terminals) {
    if (terminals.typed || terminals.stderrTerminal || terminals.addressSpace ||
        terminals.asNobody || terminals.sysfs) {
        ADD_FAILURE() << "terminals, limits and other users are Linux's: the case must skip";
        return {};
    }
    args.insert(args.begin(), WAYLOAD_CLI);
    std::wstring commandLine = CommandLine(args);
    const fs::path tempFolder = folder / ".tmp";
    fs::create_directories(tempFolder);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    const Pipe out = InheritedPipe();
    const Pipe err = InheritedPipe();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    std::wstring environment = EnvironmentWithTemp(tempFolder);
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                                          environment.data(), folder.c_str(), &startup, &process);
    // Only the child holds the writing ends now: the pipes end when it does.
    ::CloseHandle(in);
    ::CloseHandle(out.write);
    ::CloseHandle(err.write);
    Outcome outcome;
    std::thread errors([&] { Drain(err.read, outcome.err); });
    Drain(out.read, outcome.out);
    errors.join();
    ::CloseHandle(out.read);
    ::CloseHandle(err.read);
    if (!started) {
        ADD_FAILURE() << "CreateProcessW failed: " << ::GetLastError();
        return outcome;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    outcome.exitCode = static_cast<int>(exitCode);
    // Kept only when a transfer left its work folders in it.
    std::error_code notEmpty;
    fs::remove(tempFolder, notEmpty);
    return outcome;
}

}  // namespace wl::test
