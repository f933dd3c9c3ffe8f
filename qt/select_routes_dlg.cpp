#include "qt/select_routes_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "common/utf16.h"
#include "locale/journal_texts.h"
#include "locale/string_table.h"
#include "qt/dialog_units.h"
#include "qt/qt_text.h"

namespace wl {
namespace {

constexpr int kCheckColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kKindColumn = 2;
// Only where a folder was exported before: when and into which file.
constexpr int kExportedColumn = 3;
// The dialog's template, in dialog units.
constexpr int kTemplateWidth = 205;
constexpr int kTemplateHeight = 190;
// Room around a check box, in a row or in the header, for its focus frame and the grid.
constexpr int kCheckBoxMargin = 5;

QSize IndicatorSize(const QWidget* widget) {
    const QStyle* style = widget->style();
    return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

bool AnyExported(const std::vector<RouteEntry>& routes) {
    return std::any_of(routes.begin(), routes.end(),
                       [](const RouteEntry& route) { return route.exported.has_value(); });
}

std::u16string ExportedText(const ExportMark& mark) {
    return Format(JournalTextTable().ExportedFmt, {mark.when, PathToUtf16(mark.file.filename())});
}

}  // namespace

CheckBoxHeader::CheckBoxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setMinimumSectionSize(0);  // the check box column is narrower than the style's minimum
    // Reached with Tab only: a click on the header switches the box without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QHeaderView::sectionClicked, this, &CheckBoxHeader::OnSectionClicked);
}

QSize CheckBoxHeader::sizeHint() const {
    // As high as the check box needs, also when the font is small beside it.
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(std::max(hint.height(), IndicatorSize(this).height() + 2 * kCheckBoxMargin));
    return hint;
}

void CheckBoxHeader::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        setChecked(!checked_);
        return;
    }
    QHeaderView::keyPressEvent(event);
}

void CheckBoxHeader::focusInEvent(QFocusEvent* event) {
    QHeaderView::focusInEvent(event);
    viewport()->update();
}

void CheckBoxHeader::focusOutEvent(QFocusEvent* event) {
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

QRect CheckBoxHeader::CheckBoxRect(const QRect& section) const {
    QRect box(QPoint(0, 0), IndicatorSize(this));
    box.moveCenter(section.center());
    return box;
}

void CheckBoxHeader::setChecked(bool checked) {
    checked_ = checked;
    viewport()->update();
    emit itemChanged();
}

void CheckBoxHeader::OnSectionClicked(int logicalIndex) {
    if (logicalIndex == kCheckColumn) {
        setChecked(!checked_);
    }
}

void CheckBoxHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != kCheckColumn) {
        return;
    }
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = CheckBoxRect(rect);
    box.state = QStyle::State_Enabled | (checked_ ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    if (hasFocus()) {
        // Drawn here: styles show focus only after a key moved it.
        painter->save();
        QPen dots(palette().color(QPalette::WindowText), 1);
        dots.setDashPattern({1, 1});
        painter->setPen(dots);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.rect.adjusted(-2, -2, 1, 1));
        painter->restore();
    }
}

CSelectRoutesDlg::CSelectRoutesDlg(std::vector<RouteEntry>& routes, QWidget* parent)
    : QDialog(parent), selection_(routes, this), showsExported_(AnyExported(routes)) {
    const strBDL& texts = StringTable();
    setWindowTitle(ToWindowTitle(texts.TitleSelectRouteDlg));
    setModal(true);

    list_ = new QTableWidget(this);
    header_ = new CheckBoxHeader(list_);
    list_->setHorizontalHeader(header_);
    list_->verticalHeader()->hide();
    // Rows a line high, or as high as a large font's check box needs.
    const int rowHeight = std::max(list_->fontMetrics().height() + 4,
                                   IndicatorSize(list_).height() + 2 * kCheckBoxMargin);
    list_->verticalHeader()->setMinimumSectionSize(rowHeight);
    list_->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Tab leaves the list for the buttons instead of walking its cells.
    list_->setTabKeyNavigation(false);
    list_->installEventFilter(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);

    ok_ = new QPushButton(ToActionText(texts.BtnOK), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(ToActionText(texts.BtnCANCEL), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The template's size is the smallest; the user may enlarge the dialog to read long names.
    const DialogUnits units(font());
    setMinimumSize(units.X(kTemplateWidth), units.Y(kTemplateHeight));
    resize(minimumSize());
    PlaceControls();

    FillList();
    if (exportedWidth_ > 0) {
        // The marks' column comes beside the three, which keep their widths: the dialog grows.
        setMinimumWidth(minimumWidth() + exportedWidth_);
        resize(minimumSize());
        PlaceControls();
    }
    connect(list_, &QTableWidget::itemChanged, this, &CSelectRoutesDlg::OnListItemChanged);
    connect(header_, &CheckBoxHeader::itemChanged, this, &CSelectRoutesDlg::OnHeaderItemChanged);
    selection_.OnRowsInserted();

    // The header's box, the list, OK, Cancel; the keyboard starts in the list on its first row,
    // which is marked as the current one.
    setTabOrder(header_, list_);
    setTabOrder(list_, ok_);
    setTabOrder(ok_, cancel_);
    if (list_->rowCount() > 0) {
        list_->setCurrentCell(0, kNameColumn);
    }
    list_->setFocus();
}

int CSelectRoutesDlg::checkColumnWidth() const {
    return std::max(kCheckColumnWidth, IndicatorSize(list_).width() + 2 * kCheckBoxMargin + 1);
}

bool CSelectRoutesDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space ticks the current row whichever of its cells is current.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) &&
            key->modifiers() == Qt::NoModifier) {
            ToggleCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSelectRoutesDlg::ToggleCurrentRow() {
    const int row = list_->currentRow();
    QTableWidgetItem* check = row < 0 ? nullptr : list_->item(row, kCheckColumn);
    if (check == nullptr) {
        return;
    }
    check->setCheckState(check->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void CSelectRoutesDlg::PlaceControls() {
    // The template's margins and button row, kept at every size: the list takes what is left.
    const DialogUnits units(font());
    const int width = this->width();
    const int height = this->height();
    list_->setGeometry(units.X(7), units.Y(7), width - units.X(kTemplateWidth - 191),
                       height - units.Y(kTemplateHeight - 156));
    // The buttons keep their template places, moved by half of what the dialog grew.
    const int shift = (width - units.X(kTemplateWidth)) / 2;
    const int buttonsTop = height - units.Y(kTemplateHeight - 169);
    ok_->setGeometry(shift + units.X(47), buttonsTop, units.X(50), units.Y(14));
    cancel_->setGeometry(shift + units.X(104), buttonsTop, units.X(50), units.Y(14));
    FitColumns();
}

void CSelectRoutesDlg::FitColumns() {
    // The columns follow the list's width by the template's rule; negative widths are 0. The
    // marks' column keeps its own width beside them.
    const auto columns = RouteColumns(list_->width() - exportedWidth_, checkColumnWidth());
    for (size_t i = 0; i < columns.size() && static_cast<int>(i) < list_->columnCount(); ++i) {
        list_->setColumnWidth(static_cast<int>(i), std::max(0, columns[i].width));
    }
    if (list_->columnCount() > kExportedColumn) {
        list_->setColumnWidth(kExportedColumn, exportedWidth_);
    }
}

void CSelectRoutesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CSelectRoutesDlg::FillList() {
    const auto columns = RouteColumns(list_->width(), checkColumnWidth());
    list_->setColumnCount(static_cast<int>(columns.size()) + (showsExported_ ? 1 : 0));
    QStringList titles;
    for (const ListColumn& column : columns) {
        titles.append(ToQString(column.title));
    }
    if (showsExported_) {
        titles.append(ToQString(JournalTextTable().ColumnExported));
    }
    list_->setHorizontalHeaderLabels(titles);
    FitColumns();
    header_->setChecked(selection_.headerOn());

    list_->setRowCount(static_cast<int>(selection_.rowCount()));
    for (size_t row = 0; row < selection_.rowCount(); ++row) {
        const RouteEntry& entry = selection_.entry(row);
        const int at = static_cast<int>(row);
        auto* check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(selection_.isTicked(row) ? Qt::Checked : Qt::Unchecked);
        list_->setItem(at, kCheckColumn, check);
        auto* name = new QTableWidgetItem(ToQString(entry.name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A name wider than its column is shown whole here.
        name->setToolTip(ToToolTip(entry.name));
        list_->setItem(at, kNameColumn, name);
        auto* kind = new QTableWidgetItem(ToQString(KindText(entry.kind)));
        kind->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(at, kKindColumn, kind);
        if (showsExported_) {
            list_->setItem(at, kExportedColumn, ExportedItem(entry));
        }
    }
    if (showsExported_) {
        MeasureExportedColumn();
    }
}

QTableWidgetItem* CSelectRoutesDlg::ExportedItem(const RouteEntry& entry) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (entry.exported) {
        item->setText(ToQString(ExportedText(*entry.exported)));
        // The file's whole path; the cell has its name only.
        item->setToolTip(ToToolTip(PathToUtf16(entry.exported->file)));
    }
    return item;
}

void CSelectRoutesDlg::MeasureExportedColumn() {
    // As wide as its texts, unless that would take the dialog past the screen's width.
    list_->resizeColumnToContents(kExportedColumn);
    const int room = screen()->availableGeometry().width() - DialogUnits(font()).X(kTemplateWidth);
    exportedWidth_ = std::min(list_->columnWidth(kExportedColumn),
                              std::max(room, header_->sectionSizeHint(kExportedColumn)));
}

void CSelectRoutesDlg::accept() {
    selection_.Accept();
    QDialog::accept();
}

void CSelectRoutesDlg::WriteTick(size_t row, bool ticked) {
    list_->item(static_cast<int>(row), kCheckColumn)
        ->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CSelectRoutesDlg::WriteHeaderCheck(bool on) {
    header_->setChecked(on);
}

void CSelectRoutesDlg::OnListItemChanged(QTableWidgetItem* item) {
    const int row = item->row();
    const QTableWidgetItem* check = row < 0 ? nullptr : list_->item(row, kCheckColumn);
    if (check == nullptr) {
        return;  // a row still being filled
    }
    selection_.OnItemChanged(static_cast<size_t>(row), check->checkState() == Qt::Checked);
}

void CSelectRoutesDlg::OnHeaderItemChanged() {
    selection_.OnHeaderChanged(header_->isChecked());
}

}  // namespace wl
