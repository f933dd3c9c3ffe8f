#pragma once
// A console program's command line and terminal, as UTF-8 on every platform.

#include <optional>
#include <string>
#include <vector>

namespace wl {

// The program's arguments as UTF-8 texts: on Linux `argv` as it is; on Windows the command line
// read anew as UTF-16 (CommandLineToArgvW), since `argv` holds the system's code page there.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Lets the console show the program's UTF-8 output and its terminal escapes (the progress
// line's): on Windows the console's code page becomes UTF-8, and stdout and stderr write their
// lines with a line feed alone, as on Linux; nothing to do on Linux.
void PrepareConsole();

enum class StandardStream { kInput, kOutput, kError };

// Whether the stream is a terminal (on Windows a console) that a person reads or types at.
bool IsTerminal(StandardStream stream);

// The width of the terminal the stream is, in columns; nothing when it is none or does not say.
std::optional<int> TerminalColumns(StandardStream stream);

// The exit code of a program that Ctrl-C stopped, as shells report it.
inline constexpr int kInterruptedExitCode = 130;

// From here on Ctrl-C (SIGINT; on Windows CTRL_C_EVENT and CTRL_BREAK_EVENT) is only noted, so
// that the work stops at its next safe point; a second press ends the process at once with
// kInterruptedExitCode, after removing the files registered for it (platform/abrupt_exit.h).
void NoteInterrupts();
// True once for each press noted since the last call.
bool TakeInterrupt();
// Whether Ctrl-C was pressed since NoteInterrupts.
bool WasInterrupted();

}  // namespace wl
