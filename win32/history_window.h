#pragma once
// The history window (template 160): the transfers the journal holds, newest first, one row each
// with its time, direction, instrument, file and outcome. "Open folder" (Enter, a double click)
// shows the chosen row's export folder in the file manager; "Close" (Escape) ends it. Without
// rows a note takes the list's place: that nothing was recorded yet, or why the journal could
// not be read.

#include <windows.h>

#include <string>
#include <vector>

#include "journal/history_rows.h"
#include "journal/transfer_journal.h"
#include "win32/folder_opener.h"

namespace wl {

class CHistoryWindow {
  public:
    explicit CHistoryWindow(const TransferJournal& journal,
                            FolderOpener opener = OpenInFileManager);

    // Reads the journal and shows its rows modally over `owner`.
    void Run(HWND owner);

    // While the window runs.
    HWND window() const { return window_; }
    HWND list() const { return list_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void InsertColumns();
    void FillList();
    void FitColumns();
    void ShowNote(const std::u16string& text);
    bool OnListNotify(NMHDR& header);
    int ChosenRow() const;
    void UpdateOpenButton();
    void OpenChosenFolder();
    void TellFolderNotOpened(const std::filesystem::path& folder);

    const TransferJournal& journal_;
    FolderOpener opener_;
    std::vector<HistoryRow> rows_;
    std::u16string readError_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

}  // namespace wl
