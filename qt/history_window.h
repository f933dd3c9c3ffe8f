#pragma once
// The window of the transfer history: the transfers the journal holds, newest first, one row
// each, from which the folder of a transfer's file is opened in the desktop's file manager.

#include <QDialog>
#include <string>
#include <vector>

#include "journal/history_rows.h"
#include "journal/transfer_journal.h"
#include "qt/folder_opener.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace wl {

class HistoryWindow : public QDialog {
    Q_OBJECT

  public:
    // Reads the journal once, as it opens.
    explicit HistoryWindow(const TransferJournal& journal, FolderOpener opener = OpenInFileManager,
                           QWidget* parent = nullptr);

    // The columns of the list.
    enum Column { kTimeColumn, kDirectionColumn, kInstrumentColumn, kFileColumn, kOutcomeColumn };

    QTreeWidget* list() const { return list_; }
    // The text in place of the rows when there are none, and the journal's reason when it could
    // not be read; hidden when there is nothing to say.
    QLabel* notice() const { return notice_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    QPushButton* closeButton() const { return close_; }

    // Opens the folder of the current row's file; a folder that is gone, or that the desktop
    // does not open, is told in a message box.
    void OpenCurrentFolder();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillList();
    void ShowNotice(const std::u16string& readError);
    void FitToColumns();
    void UpdateOpenFolderButton();
    const HistoryRow* CurrentRow() const;

    std::vector<HistoryRow> rows_;
    FolderOpener opener_;
    QLabel* notice_;
    QTreeWidget* list_;
    QPushButton* openFolder_;
    QPushButton* close_;
};

}  // namespace wl
