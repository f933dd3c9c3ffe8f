#pragma once
// The route selection dialog: a list of routes and measured-data folders with a check box per row
// and one in the header for all of them. OK removes the unticked entries from the caller's list;
// Cancel leaves it. The rules live in transfer/route_selection.h; the dialog shows them.

#include <QDialog>
#include <QHeaderView>
#include <vector>

#include "transfer/route_selection.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace wl {

// A horizontal header with a check box in section 0, which Qt's header lacks. A click on the
// section toggles it, and so does Space while the header has the keyboard's focus (Tab reaches
// it; a focus frame around the box shows it); every change, by click, key or setChecked, is
// reported through itemChanged, as a header control reports any write of its item.
class CheckBoxHeader : public QHeaderView {
    Q_OBJECT

  public:
    explicit CheckBoxHeader(QWidget* parent);

    bool isChecked() const { return checked_; }
    void setChecked(bool checked);
    // The check box's place in a section of that rectangle.
    QRect CheckBoxRect(const QRect& section) const;

  signals:
    void itemChanged();

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void OnSectionClicked(int logicalIndex);

    bool checked_ = false;
};

class CSelectRoutesDlg : public QDialog, private RouteListControl {
    Q_OBJECT

  public:
    explicit CSelectRoutesDlg(std::vector<RouteEntry>& routes, QWidget* parent = nullptr);

    void accept() override;

    QTableWidget* list() const { return list_; }
    CheckBoxHeader* header() const { return header_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The check box column's width: the usual one, or more for a large font's check box.
    int checkColumnWidth() const;
    // The width of the column of folders exported before; 0 when it is not shown.
    int exportedColumnWidth() const { return exportedWidth_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceControls();
    void ToggleCurrentRow();
    void FitColumns();
    void WriteTick(size_t row, bool ticked) override;
    void WriteHeaderCheck(bool on) override;
    void OnListItemChanged(QTableWidgetItem* item);
    void OnHeaderItemChanged();
    void FillList();
    static QTableWidgetItem* ExportedItem(const RouteEntry& entry);
    void MeasureExportedColumn();

    RouteSelection selection_;
    // A fourth column tells when and into which file a folder was exported before; only where
    // the journal marked some entry.
    bool showsExported_;
    int exportedWidth_ = 0;
    QTableWidget* list_;
    CheckBoxHeader* header_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace wl
