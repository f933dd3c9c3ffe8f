#pragma once
// The route selection dialog (template 145): a list of routes and measured-data folders with a
// check box per row and one in the list's header for all of them. Where the journal marks a
// folder as exported before, a fourth column says when and into which file, the file's full path
// in the row's tip. OK removes the unticked entries from the caller's list; Cancel leaves it. The
// rules live in transfer/route_selection.h; the dialog shows them.

#include <windows.h>

#include <vector>

#include "transfer/route_selection.h"

namespace wl {

class CSelectRoutesDlg : private RouteListControl {
  public:
    explicit CSelectRoutesDlg(std::vector<RouteEntry>& routes);

    // Runs the dialog modally over `owner`: true after OK, false after Cancel.
    bool Run(HWND owner);

    // While the dialog runs.
    HWND window() const { return window_; }
    HWND list() const { return list_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    void OnInitDialog();
    void CentreOverOwner();
    void InsertColumns();
    // The marks' column, for which the dialog widens.
    void AddExportedColumn();
    void Widen(int extra);
    void FillList();
    bool OnListNotify(NMHDR& header);
    bool OnHeaderNotify(const NMHDR& header);
    bool HeaderChecked() const;
    void WriteTick(size_t row, bool ticked) override;
    void WriteHeaderCheck(bool on) override;

    RouteSelection selection_;
    // Some entry carries an export mark: the list has the fourth column.
    bool hasMarks_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND header_ = nullptr;
    // Rows are being inserted: their reports are not the user's.
    bool filling_ = false;
    // Counts the reports a write produced, so that a write the control does not report is
    // reported here.
    int reports_ = 0;
    // The last click on the header's box: the header may report one click twice, once as a
    // click on its box and once as a click on its item, at the same message time.
    struct HeaderClick {
        LONG time = -1;
        bool box = false;
    };
    HeaderClick lastHeaderClick_;
};

}  // namespace wl
