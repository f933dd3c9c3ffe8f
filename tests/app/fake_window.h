/*
 * Implements the main window port by writing each call as one text line into calls, so a test can
 * check both which calls the controller made and their order. Alongside, it keeps the last status,
 * title, menu caption and locale and every problem text shown. Take hands back the lines gathered
 * so far and starts a fresh list, so a test sees only what one step produced. LoadPicture always
 * succeeds, and RegisterRemovalNotices answers noticesAvailable, which a test can set to mimic a
 * system without removal notices.
 */
#pragma once
// A main window that records what the controller asks of it, one line per call, so that tests
// can check both the calls and their order.

#include <string>
#include <vector>

#include "app/main_window_port.h"
#include "common/utf16.h"

namespace wl::test {

class FakeWindow : public IMainWindowPort {
  public:
    bool LoadPicture(PictureButton button, PictureSlot slot, int number) override {
        // Buttons appear as the numbers 1004 and 1005: any button other than kPcToInstrument
        // prints as 1005, and any slot other than kEnabled as disabled.
        calls.push_back(std::string("picture ") +
                        (button == PictureButton::kPcToInstrument ? "1004 " : "1005 ") +
                        (slot == PictureSlot::kEnabled ? "enabled " : "disabled ") +
                        std::to_string(number));
        return true;
    }
    void InvalidateButtons() override { calls.push_back("invalidate buttons"); }
    void EnableButtons(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    void SetStatusText(const std::u16string& text) override {
        status = text;
        calls.push_back("status " + Utf16ToUtf8(text));
    }
    void SetTitle(const std::u16string& text) override {
        title = text;
        calls.push_back("title " + Utf16ToUtf8(text));
    }
    void SetIcons(int large, int small) override {
        calls.push_back("icons " + std::to_string(large) + " " + std::to_string(small));
    }
    void InvalidateWindow() override { calls.push_back("invalidate window"); }
    void InstallMenuBar(const std::u16string& caption,
                        const std::vector<LanguageMenuItem>& items) override {
        // Items are written text=command with a star after a checked one: caption Language with
        // English 200 checked and Deutsch 201 gives "menu bar Language: English=200* Deutsch=201".
        std::string line = "menu bar " + Utf16ToUtf8(caption) + ":";
        for (const LanguageMenuItem& item : items) {
            line += " " + Utf16ToUtf8(item.text) + "=" + std::to_string(item.command) +
                    (item.checked ? "*" : "");
        }
        // Installing the menu bar also sets the caption, the same as SetMenuBarCaption does.
        menuCaption = caption;
        calls.push_back(line);
    }
    void SetMenuBarCaption(const std::u16string& caption) override {
        menuCaption = caption;
        calls.push_back("menu caption " + Utf16ToUtf8(caption));
    }
    void CheckLanguageItem(int first, int last, int checked) override {
        // The range and the checked item as numbers: 200, 205 and 201 give "check language
        // 200..205 201".
        calls.push_back("check language " + std::to_string(first) + ".." + std::to_string(last) +
                        " " + std::to_string(checked));
    }
    void RedrawMenuBar() override { calls.push_back("redraw menu bar"); }
    void DeleteMenuBar() override { calls.push_back("delete menu bar"); }
    void ShowLanguageDialog() override { calls.push_back("language dialog"); }
    void ApplyLocale(const std::u16string& name) override {
        locale = name;
        calls.push_back("locale " + Utf16ToUtf8(name));
    }
    void ShowInstrumentProblem(const std::u16string& text) override {
        // The text goes to problems and only the word "problem" to calls, so tests read the
        // message through problems and its place in the order through calls.
        problems.push_back(Utf16ToUtf8(text));
        calls.push_back("problem");
    }
    void InstallOptionsMenu(const std::u16string& caption, const std::u16string& item, int command,
                            bool checked) override {
        // Gives lines such as "options menu Options: Mount analyzers when plugged in=10100*", the
        // star marking a ticked item.
        calls.push_back("options menu " + Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(item) + "=" +
                        std::to_string(command) + (checked ? "*" : ""));
    }
    void SetOptionsMenuTexts(const std::u16string& caption, const std::u16string& item) override {
        calls.push_back("options texts " + Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(item));
    }
    void CheckOptionItem(int command, bool checked) override {
        // Gives lines such as "check option 10100 on".
        calls.push_back("check option " + std::to_string(command) + (checked ? " on" : " off"));
    }
    void InstallHistoryEntry(const std::u16string& caption, int command) override {
        calls.push_back("history entry " + Utf16ToUtf8(caption) + "=" + std::to_string(command));
    }
    void SetHistoryEntryText(const std::u16string& caption) override {
        calls.push_back("history text " + Utf16ToUtf8(caption));
    }
    void ShowHistory() override { calls.push_back("show history"); }
    void StartTimer(uint32_t periodMs) override {
        calls.push_back("timer " + std::to_string(periodMs));
    }
    bool RegisterRemovalNotices() override {
        calls.push_back("register notices");
        // Records the call even when it then answers false.
        return noticesAvailable;
    }
    void UnregisterRemovalNotices() override { calls.push_back("unregister notices"); }

    // The calls since the last look, which are forgotten.
    std::vector<std::string> Take() {
        // Swapping leaves calls empty, ready for the next step's lines.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    std::u16string status;
    std::u16string title;
    std::u16string menuCaption;
    std::u16string locale;
    std::vector<std::string> problems;
    // True by default: removal notices are available unless a test turns them off.
    bool noticesAvailable = true;
};

}  // namespace wl::test
