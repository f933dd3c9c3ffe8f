/*
 * Drives the X display by running xdotool and xwininfo as child processes and reading their text
 * output. Window lookups parse xdotool's list of ids, while places and visibility come from
 * xwininfo's report for one id. Each wait polls every 50 ms up to a deadline, passing its idle
 * time through Pause so the test's own Qt windows keep handling events. Click, DoubleClick and
 * Focus all move the pointer through MovePointer before acting.
 */
#include "tests/desktop/desktop_driver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <sstream>

#include "tests/desktop/child_process.h"

namespace wl::desktop {
namespace {

constexpr milliseconds kPollInterval(50);

// Each non-empty line is read as one decimal window id; std::stoul throws on a line that is not a
// number.
std::vector<WindowId> ParseWindowIds(const std::string& output) {
    std::vector<WindowId> windows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty()) {
            windows.push_back(std::stoul(line));
        }
    }
    return windows;
}

// The number after `label` in xwininfo's report, or nothing.
std::optional<int> ReportedNumber(const std::string& report, const std::string& label) {
    // The first occurrence of the label counts, so the label must be unique enough in the report.
    const size_t at = report.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The stream skips the spaces after the label and takes an optional sign, so "Absolute
    // upper-left X:  -5" gives -5; text that is not a number gives nothing.
    std::istringstream value(report.substr(at + label.size()));
    int number = 0;
    if (!(value >> number)) {
        return std::nullopt;
    }
    return number;
}

std::string Point(int coordinate) {
    return std::to_string(coordinate);
}

}  // namespace

// As a do-while loop, even a zero time handles events once; each round spends at most 10 ms in
// processEvents.
void Pause(milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (std::chrono::steady_clock::now() < until);
}

std::string MissingDriverTools() {
    if (FindProgram("xdotool").empty()) {
        return "xdotool is not installed (Debian package xdotool)";
    }
    if (FindProgram("xwininfo").empty()) {
        return "xwininfo is not installed (Debian package x11-utils)";
    }
    return {};
}

std::vector<WindowId> Desktop::FindWindows(const std::string& namePattern) const {
    return ParseWindowIds(
        RunCommand({"xdotool", "search", "--onlyvisible", "--name", namePattern}).output);
}

std::vector<WindowId> Desktop::WindowsOf(pid_t pid) const {
    return ParseWindowIds(
        RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}).output);
}

std::optional<QRect> Desktop::WindowRect(WindowId window) const {
    const CommandResult report = RunCommand({"xwininfo", "-id", std::to_string(window)});
    const auto x = ReportedNumber(report.output, "Absolute upper-left X:");
    const auto y = ReportedNumber(report.output, "Absolute upper-left Y:");
    const auto width = ReportedNumber(report.output, "Width:");
    const auto height = ReportedNumber(report.output, "Height:");
    // Any field missing, or a failed xwininfo run, yields nothing rather than a partial rectangle.
    if (report.exitCode != 0 || !x || !y || !width || !height) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

bool Desktop::IsShown(WindowId window) const {
    const CommandResult report = RunCommand({"xwininfo", "-id", std::to_string(window)});
    // Only "IsViewable" counts as shown; an unmapped window, or an id xwininfo rejects, is not.
    return report.exitCode == 0 && report.output.find("Map State: IsViewable") != std::string::npos;
}

std::optional<WindowId> Desktop::WaitForWindow(const std::string& namePattern, milliseconds limit,
                                               const std::vector<WindowId>& known) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The search runs at least once, even with a zero limit; ids in `known` are skipped, so a
    // second window with the same name, such as the replace question over the save dialog, is
    // found.
    do {
        for (WindowId window : FindWindows(namePattern)) {
            if (std::find(known.begin(), known.end(), window) == known.end()) {
                return window;
            }
        }
        Pause(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool Desktop::WaitUntilGone(WindowId window, milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        if (!IsShown(window)) {
            return true;
        }
        Pause(kPollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

void Desktop::MovePointer(QPoint where) const {
    // xdotool's --sync waits for a motion, and there is none when the pointer is there already.
    const std::string location = RunCommand({"xdotool", "getmouselocation"}).output;
    // rfind at position 0 is a prefix test; the trailing space keeps a wanted "x:10 y:2" from
    // matching a reported "x:10 y:20".
    if (location.rfind("x:" + Point(where.x()) + " y:" + Point(where.y()) + " ", 0) == 0) {
        return;
    }
    RunCommand({"xdotool", "mousemove", "--sync", Point(where.x()), Point(where.y())});
}

void Desktop::Click(QPoint where) const {
    MovePointer(where);
    RunCommand({"xdotool", "click", "1"});
}

void Desktop::DoubleClick(QPoint where) const {
    MovePointer(where);
    // Two left-button clicks, 80 ms apart.
    RunCommand({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
}

void Desktop::MoveWindow(WindowId window, QPoint topLeft) const {
    RunCommand({"xdotool", "windowmove", "--sync", std::to_string(window), Point(topLeft.x()),
                Point(topLeft.y())});
    Pause(milliseconds(200));
}

void Desktop::Focus(WindowId window) const {
    // The pointer is moved only when the window's place could be read; the focus request is sent
    // either way.
    if (const auto rect = WindowRect(window)) {
        MovePointer(rect->center());
    }
    RunCommand({"xdotool", "windowfocus", std::to_string(window)});
    Pause(milliseconds(100));
}

void Desktop::Type(const std::string& text) const {
    RunCommand({"xdotool", "type", "--delay", "8", text});
}

void Desktop::Key(const std::string& keyName) const {
    RunCommand({"xdotool", "key", keyName});
}

}  // namespace wl::desktop
