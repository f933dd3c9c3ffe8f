#include "qt/history_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "common/format.h"
#include "common/utf16.h"
#include "locale/journal_texts.h"
#include "qt/qt_text.h"

namespace wl {
namespace {

// However long the paths, the window stays this wide at most, and leaves some of a small screen.
constexpr int kMaxWidth = 900;
constexpr int kScreenMargin = 64;
constexpr int kMinWidth = 480;
// The list shows at least this many rows' room, and grows with the journal up to the most.
constexpr int kFewestRowsShown = 8;
constexpr int kMostRowsShown = 16;

bool IsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

HistoryWindow::HistoryWindow(const TransferJournal& journal, FolderOpener opener, QWidget* parent)
    : QDialog(parent),
      opener_(std::move(opener)),
      notice_(new QLabel(this)),
      list_(new QTreeWidget(this)),
      openFolder_(new QPushButton(this)),
      close_(new QPushButton(this)) {
    const JournalTexts& texts = JournalTextTable();
    setWindowTitle(ToWindowTitle(texts.HistoryTitle));
    setModal(true);

    // Names of instruments, paths and the journal's reasons are shown as they are.
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);

    list_->setColumnCount(5);
    list_->setHeaderLabels({ToQString(texts.ColumnTime), ToQString(texts.ColumnDirection),
                            ToQString(texts.ColumnInstrument), ToQString(texts.ColumnFile),
                            ToQString(texts.ColumnOutcome)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAllColumnsShowFocus(true);
    list_->setWordWrap(false);
    // A long path keeps its start and its file name; the tooltip has it whole.
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->installEventFilter(this);

    openFolder_->setText(ToActionText(texts.OpenFolder));
    close_->setText(ToActionText(texts.Close));
    // No default button: Enter in the list opens the folder, on a button presses that button.
    connect(openFolder_, &QPushButton::clicked, this, &HistoryWindow::OpenCurrentFolder);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &HistoryWindow::OpenCurrentFolder);
    connect(list_, &QTreeWidget::currentItemChanged, this, &HistoryWindow::UpdateOpenFolderButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(openFolder_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    std::u16string readError;
    rows_ = HistoryRows(journal.ReadAll(&readError));
    FillList();
    ShowNotice(readError);
    setTabOrder(list_, openFolder_);
    setTabOrder(openFolder_, close_);
    FitToColumns();
    UpdateOpenFolderButton();
    if (rows_.empty()) {
        close_->setFocus();
    } else {
        list_->setFocus();
    }
}

void HistoryWindow::FillList() {
    QList<QTreeWidgetItem*> items;
    for (const HistoryRow& row : rows_) {
        auto* item = new QTreeWidgetItem(QStringList{ToQString(row.time), ToQString(row.direction),
                                                     ToQString(row.instrument), ToQString(row.file),
                                                     ToQString(row.outcome)});
        item->setToolTip(kFileColumn, ToToolTip(row.file));
        items.append(item);
    }
    list_->addTopLevelItems(items);
    if (!items.isEmpty()) {
        list_->setCurrentItem(items.front());
    }
}

void HistoryWindow::ShowNotice(const std::u16string& readError) {
    // No rows: the text stands in their place. Rows from one file while the other could not be
    // read: the reason stands above them.
    list_->setVisible(!rows_.empty());
    if (!readError.empty()) {
        notice_->setText(ToShownText(readError));
    } else if (rows_.empty()) {
        notice_->setText(ToShownText(JournalTextTable().NoTransfersYet));
    }
    notice_->setVisible(rows_.empty() || !readError.empty());
    notice_->setAlignment(rows_.empty() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        box->setStretchFactor(notice_, rows_.empty() ? 1 : 0);
    }
}

void HistoryWindow::FitToColumns() {
    // Every column as wide as its texts; only the file column gives way, from the middle of its
    // paths, where the screen or the most the window takes is narrower.
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    int wanted = 0;
    for (int column = 0; column < list_->columnCount(); ++column) {
        list_->resizeColumnToContents(column);
        wanted += list_->columnWidth(column);
    }
    header->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);

    const int shownRows =
        std::clamp(static_cast<int>(rows_.size()), kFewestRowsShown, kMostRowsShown);
    const int rowHeight =
        rows_.empty() ? list_->fontMetrics().height() + 4 : list_->sizeHintForRow(0);
    const int frame = 2 * list_->frameWidth();
    const bool scrolls = static_cast<int>(rows_.size()) > shownRows;
    const int scrollBar = scrolls ? list_->verticalScrollBar()->sizeHint().width() : 0;
    const QMargins margins = layout()->contentsMargins();

    const int screenWidth = screen()->availableGeometry().width();
    const int widest = std::min(kMaxWidth, screenWidth - kScreenMargin);
    const int width = std::clamp(wanted + frame + scrollBar + margins.left() + margins.right(),
                                 std::min(kMinWidth, widest), widest);
    const int listHeight = header->sizeHint().height() + rowHeight * shownRows + frame;
    // Without rows the notice stands in the list's room.
    const int others =
        layout()->sizeHint().height() - (list_->isHidden() ? 0 : list_->sizeHint().height());
    resize(width, std::max(others + listHeight, layout()->sizeHint().height()));
}

const HistoryRow* HistoryWindow::CurrentRow() const {
    QTreeWidgetItem* item = list_->currentItem();
    const int row = item == nullptr ? -1 : list_->indexOfTopLevelItem(item);
    return row < 0 || row >= static_cast<int>(rows_.size()) ? nullptr : &rows_[row];
}

void HistoryWindow::UpdateOpenFolderButton() {
    const HistoryRow* row = CurrentRow();
    openFolder_->setEnabled(row != nullptr && !row->folder.empty());
}

void HistoryWindow::OpenCurrentFolder() {
    const HistoryRow* row = CurrentRow();
    if (row == nullptr || row->folder.empty()) {
        return;
    }
    if (IsFolder(row->folder) && opener_(row->folder)) {
        return;
    }
    QMessageBox box(
        QMessageBox::Warning, ToWindowTitle(JournalTextTable().HistoryTitle),
        ToShownText(Format(JournalTextTable().FolderNotOpenedFmt, {PathToUtf16(row->folder)})),
        QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter comes with the keypad's modifier.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            OpenCurrentFolder();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace wl
