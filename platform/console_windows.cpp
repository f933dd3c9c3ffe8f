// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "common/utf16.h"
#include "platform/abrupt_exit.h"
#include "platform/console.h"
#include "platform/interrupt_count.h"

namespace wl {
namespace {

HANDLE StandardHandle(StandardStream stream) {
    return ::GetStdHandle(stream == StandardStream::kInput    ? STD_INPUT_HANDLE
                          : stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE
                                                              : STD_ERROR_HANDLE);
}

// Runs on a thread of its own that the console starts for each press.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;  // closing the console or logging off: the system's own handling
    }
    if (CountInterrupt()) {
        return TRUE;
    }
    RemoveFilesOnAbruptExit();
    // At once: the main thread is stopped where it is, and the files it holds open are closed,
    // so the staged files marked for deletion are gone.
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
    return TRUE;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(Utf16ToUtf8(std::u16string_view(
            reinterpret_cast<const char16_t*>(argument.data()), argument.size())));
    }
    ::LocalFree(wide);
    return arguments;
}

void PrepareConsole() {
    // Lines end in a line feed alone, as on Linux: what the program writes is the same bytes on
    // both platforms, whether a person or a script reads it.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
    // The progress line redraws itself with the terminal's escapes.
    DWORD mode = 0;
    HANDLE error = StandardHandle(StandardStream::kError);
    if (::GetConsoleMode(error, &mode)) {
        ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool IsTerminal(StandardStream stream) {
    // A console answers GetConsoleMode; a file, a pipe or the NUL device does not.
    DWORD mode = 0;
    return ::GetConsoleMode(StandardHandle(stream), &mode) != 0;
}

}  // namespace wl

namespace wl {

std::optional<int> TerminalColumns(StandardStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(StandardHandle(stream), &info)) {
        return std::nullopt;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

void NoteInterrupts() {
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace wl
