// wayload-instrument-sim under wine: wine starts a Linux program that a Windows program names, and
// opens \\.\COMn through the link dosdevices/comN of its prefix. The simulator makes that link to
// its terminal itself (--link), and removes it when it ends. Wine hands out no handle of a Linux
// process: the simulator is found in /proc by its link, and signalled with kill.

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/utf16.h"
#include "tests/support/command_line_windows.h"
#include "tests/support/sim_process.h"

namespace wl::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// wine's own conversions between its drives and Unix paths (kernel32 exports them under wine).
using UnixNameOf = char*(CDECL*)(const wchar_t*);
using DosNameOf = wchar_t*(CDECL*)(const char*);

template <typename Function>
Function WineFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), name)));
}

bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr;
}

// The Unix path of a path of this machine's drives; empty when wine cannot map it.
std::string UnixPath(const fs::path& path) {
    char* name = WineFunction<UnixNameOf>("wine_get_unix_file_name")(path.c_str());
    if (name == nullptr) {
        return {};
    }
    std::string unix(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unix;
}

// A Unix path as this process sees it, for looking at it.
fs::path DosPath(const std::string& unix) {
    wchar_t* name = WineFunction<DosNameOf>("wine_get_dos_file_name")(unix.c_str());
    if (name == nullptr) {
        return {};
    }
    fs::path path(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return path;
}

// The prefix's folder of device links: drive C: is one of them.
std::string DosDevicesFolder() {
    std::string drive = UnixPath(L"C:\\");
    while (!drive.empty() && drive.back() == '/') {
        drive.pop_back();
    }
    return drive.substr(0, drive.rfind('/'));
}

// A link, even one whose terminal is gone: wine answers for the terminal a link leads to, not for
// the link, so the link is looked for by name in its folder.
bool LinkExists(const std::string& unix) {
    const size_t slash = unix.rfind('/');
    const fs::path name = Utf8ToPath(unix.substr(slash + 1));
    std::error_code error;
    for (fs::directory_iterator it(DosPath(unix.substr(0, slash)), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == name) {
            return true;
        }
    }
    return false;
}

// "C:\..." or "Z:/...": a path of this machine's drives.
bool IsDrivePath(const std::string& argument) {
    return argument.size() > 2 && std::isalpha(static_cast<unsigned char>(argument[0])) &&
           argument[1] == ':' && (argument[2] == '\\' || argument[2] == '/');
}

// Starts a Linux program; wine returns no handle of it.
bool StartUnixProgram(fs::path program, const std::vector<std::string>& args) {
    program.make_preferred();
    std::vector<std::string> line = {PathToUtf8(program)};
    line.insert(line.end(), args.begin(), args.end());
    std::wstring commandLine = CommandLine(line);
    // Its output stays out of the test's: stdin and stdout are the NUL device. Wine hands a Linux
    // program its own stderr whatever the handle says, so the simulator's complaints appear among
    // the test's, and it must be ended before the test is, or the test's runner waits for it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(nul);
    if (process.hProcess != nullptr) {
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    return started != 0;
}

// The Linux process whose command line ends with "--link LINK"; -1 when there is none.
long ProcessLinking(const std::string& link) {
    const std::string ending = std::string("--link") + '\0' + link + '\0';
    std::error_code error;
    for (fs::directory_iterator it(DosPath("/proc"), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = PathToUtf8(it->path().filename());
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(it->path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.size() >= ending.size() &&
            line.compare(line.size() - ending.size(), ending.size(), ending) == 0) {
            return std::stol(name);
        }
    }
    return -1;
}

// The state letter of a Linux process ('T' when stopped); 0 when it is gone.
char ProcessState(long pid) {
    std::ifstream in(DosPath("/proc/" + std::to_string(pid) + "/stat"));
    std::string stat;
    std::getline(in, stat);
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? 0 : stat[name + 2];
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

std::optional<std::string> SimulatorUnavailable() {
    if (!UnderWine()) {
        return std::string(
            "wayload-instrument-sim is a Linux program, which only wine starts "
            "beside the Windows build");
    }
    if (!fs::exists(Utf8ToPath(WAYLOAD_INSTRUMENT_SIM))) {
        return std::string("there is no Linux wayload-instrument-sim at ") +
               WAYLOAD_INSTRUMENT_SIM + ": build build/ first";
    }
    return std::nullopt;
}

SimProcess::SimProcess(std::vector<std::string> args) {
    if (const auto why = SimulatorUnavailable()) {
        ADD_FAILURE() << *why << ": the case must skip";
        return;
    }
    for (std::string& arg : args) {
        if (IsDrivePath(arg)) {
            arg = UnixPath(Utf8ToPath(arg));
        }
    }
    // A port number of this process's own, away from the ports wine gives the machine's serial
    // devices; one that is taken (another test's simulator) is passed over.
    const std::string folder = DosDevicesFolder();
    for (unsigned i = 0; i < 150 && link_.empty(); ++i) {
        const unsigned number = 100 + (::GetCurrentProcessId() / 4 + i) % 150;
        const std::string link = folder + "/com" + std::to_string(number);
        if (!LinkExists(link)) {
            link_ = link;
            port_ = "COM" + std::to_string(number);
        }
    }
    args.push_back("--link");
    args.push_back(link_);
    const bool linked = !link_.empty() &&
                        StartUnixProgram(Utf8ToPath(WAYLOAD_INSTRUMENT_SIM), args) &&
                        WaitUntil([&] { return LinkExists(link_); }, 10s);
    pid_ = link_.empty() ? -1 : ProcessLinking(link_);
    if (!linked || pid_ < 0) {
        ADD_FAILURE() << "wayload-instrument-sim did not link its terminal as " << link_;
        port_.clear();
    }
}

void SimProcess::Pause() {
    if (pid_ > 0 && StartUnixProgram(DosPath("/bin/kill"), {"-STOP", std::to_string(pid_)})) {
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid_) == 'T'; }, 5s));
    }
}

void SimProcess::Resume() {
    if (pid_ > 0 && StartUnixProgram(DosPath("/bin/kill"), {"-CONT", std::to_string(pid_)})) {
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid_) != 'T'; }, 5s));
    }
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        // Stopped or not, it ends; it removes its link as it does.
        StartUnixProgram(DosPath("/bin/kill"), {"-CONT", std::to_string(pid_)});
        StartUnixProgram(DosPath("/bin/kill"), {"-TERM", std::to_string(pid_)});
        if (!port_.empty() && !WaitUntil([&] { return !LinkExists(link_); }, 5s)) {
            ADD_FAILURE() << "wayload-instrument-sim did not end: its link " << link_ << " stays";
        }
    }
}

}  // namespace wl::test
