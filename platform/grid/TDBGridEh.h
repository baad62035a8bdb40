#pragma once
// TDBGridEh: a data grid over a data source: one row per record, the grid's columns (plain
// TColumnEh objects) bound to fields by name, titles with sort markers and title buttons, an
// indicator column that marks the current record, frozen columns that stay in place while the
// others scroll sideways, and the cell-parameter and cell-drawing events through which owners
// colour and draw cells themselves.
//
// The grid reads rows through the data set's scoped active row and never moves the cursor to
// paint; a mouse press, a click or a key that moves the current cell moves the data set's
// cursor, before OnMouseDown (or, for keys, OnKeyMove) runs. Rows have one fixed height.
// Every handler runs under the exception barrier: an error in one reaches the application
// object, and the grid goes on.
//
// Painting one cell: the row is scoped, the cell parameters are filled (background: the row
// colour, or the highlight for the current row; the grid's font; text, alignment and check
// state from the column), OnGetCellParams of the grid and then of the column may change them,
// and OnDrawColumnCell draws the cell on Canvas() with the brush and font set from them; without
// that handler the grid draws the text or check box itself. Handlers run once per painted
// cell. Backed by QTableView (a second one, sharing model and selection, for frozen columns),
// QHeaderView and a QStyledItemDelegate.

#include "TColCellParamsEh.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridModelEh.h"
#include "data/TDataSource.h"
#include "ui/TEvent.h"
#include "ui/TInputEvents.h"
#include "ui/menu/TPopupMenu.h"

#include <QFlags>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

namespace vcl {

class TCanvas;
class TField;

enum TGridOption : unsigned {
    dgTitles = 0x1,
    dgIndicator = 0x2,
    dgColumnResize = 0x4,
    dgColLines = 0x8,
    dgRowLines = 0x10,
    dgTabs = 0x20,
    dgConfirmDelete = 0x40,
    dgCancelOnExit = 0x80,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridOptionEh : unsigned {
    dghFixed3D = 0x1,
    dghData3D = 0x2,
    dghHighlightFocus = 0x4,
    dghClearSelection = 0x8,
    dghRowHighlight = 0x10,
};
Q_DECLARE_FLAGS(TGridOptionsEh, TGridOptionEh)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptionsEh)

/// A cell of the grid as MouseCoord answers it: X the column, Y the row, counting the title row
/// (0, when titles are shown) and the indicator column (0, when it is shown); -1 outside.
struct TGridCoord {
    int X = -1;
    int Y = -1;
};

class TDBGridEh;

/// OnGetCellParams(Sender, Column, AFont, Background, State).
using TGetCellEhParamsEvent = TEvent<void(QObject*, TColumnEh*, TFont&, TColor&, TGridDrawState)>;
/// OnDrawColumnCell(Sender, Rect, DataCol, Column, State).
using TDrawColumnEhCellEvent =
    TEvent<void(QObject*, const QRect&, int, TColumnEh*, TGridDrawState)>;
/// OnTitleBtnClick(Sender, ACol, Column).
using TTitleEhClickEvent = TEvent<void(QObject*, int, TColumnEh*)>;
/// OnTitleClick(Column).
using TDBGridEhClickEvent = TEvent<void(TColumnEh*)>;
/// OnKeyMove(Sender, Key, Shift, FromRecNo): a key moved the current record; FromRecNo is the
/// 1-based record number it left.
using TGridKeyMoveEvent = TEvent<void(QObject*, int, TShiftState, int)>;

/// Defaults the grid's columns take; the title buttons are the one the frames switch.
struct TColumnDefValuesEh {
    struct {
        bool TitleButton = false;
    } Title;
};

class TDBGridEh : public QTableView {
    Q_OBJECT
    Q_PROPERTY(vcl::TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int FrozenCols READ FrozenCols WRITE SetFrozenCols)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(vcl::TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
public:
    explicit TDBGridEh(QWidget* parent = nullptr);
    ~TDBGridEh() override;

    // --- data ---

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* dataSource);
    /// The data source's data set; null without one.
    TDataSet* DataSet() const;
    TDBGridColumnsEh& Columns() { return m_columns; }
    const TDBGridColumnsEh& Columns() const { return m_columns; }
    /// The field of the current column; null when it has none.
    TField* SelectedField() const;
    /// The position of the current column among Columns; -1 without one.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);

    // --- look ---

    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);
    TGridOptionsEh OptionsEh() const { return m_optionsEh; }
    void SetOptionsEh(TGridOptionsEh options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    /// The number of leftmost visible columns that stay in place when scrolling sideways.
    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int count);
    TColumnDefValuesEh& ColumnDefValues() { return m_columnDefValues; }
    /// The menu a right click opens (after moving to the clicked record), with the grid as its
    /// PopupComponent; null for none.
    TPopupMenu* PopupMenu() const { return PopupMenuOf(this); }
    void SetPopupMenu(TPopupMenu* menu) { vcl::SetPopupMenu(this, menu); }

    // --- while painting ---

    /// The canvas of the cell being painted; null outside painting.
    TCanvas* Canvas() const { return m_canvas; }
    /// The 1-based position in the data set of the record being painted; -1 outside painting.
    int DrawnRecNo() const { return m_drawnRecNo; }

    // --- geometry ---

    /// The cell under the point (`x`, `y`) of the grid, counting title row and indicator column.
    TGridCoord MouseCoord(int x, int y) const;

    // --- events ---

    TGetCellEhParamsEvent OnGetCellParams;
    TDrawColumnEhCellEvent OnDrawColumnCell;
    TTitleEhClickEvent OnTitleBtnClick;
    TDBGridEhClickEvent OnTitleClick;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnDblClick;
    /// Sees every key first; a handler that sets the key to 0 keeps it from the grid.
    TKeyEvent OnKeyDown;
    /// After Up, Down, PgUp, PgDn, Ctrl+Home or Ctrl+End (any modifiers) moved the current
    /// record; a key that leaves the record where it is raises nothing.
    TGridKeyMoveEvent OnKeyMove;

    /// Paints one data cell through the pipeline described above; the delegate's entry. An
    /// error is handed to the application object once, until the rows are read again.
    void PaintCell(QPainter* painter, const QRect& rect, int row, int column, bool focused);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The moving keys, each with any modifiers: Up/Down one record, PgUp/PgDn a page of
    /// fully shown rows, Ctrl+Home/Ctrl+End the first/last record (the column stays),
    /// Home/End the first/last visible column, Left/Right the neighbouring visible column;
    /// every other key goes to the view.
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab and Shift+Tab: with dgTabs the next/previous visible column of the row, and past
    /// the last/first column (or without dgTabs) on to the next/previous control.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    class Delegate;
    class TitleHeader;
    class IndicatorHeader;

    void paintCell(QPainter* painter, const QRect& rect, int row, int column, bool focused);
    void pressed(QMouseEvent* event);
    /// The cell the moving key `key` leads to from the current one; invalid for other keys.
    QModelIndex keyTarget(int key, Qt::KeyboardModifiers modifiers) const;
    /// The visible column next to `column` in direction `step` (+1 or -1); -1 past the edge.
    int nextVisibleColumn(int column, int step) const;
    /// The number of rows the viewport shows whole; at least 1.
    int pageRows() const;
    void defaultDraw(TCanvas& canvas, const QRect& rect, const TColCellParamsEh& params,
                     const TColumnEh& column);
    std::vector<int> shownWidths() const;
    void applyColumns();
    void applyOptions();
    void followCurrentRow(int row);
    void moveDataSetTo(int row);
    void titleClicked(int section);
    void placeFrozenView();
    int frozenWidth() const;

    TDBGridColumnsEh m_columns;
    TDBGridModelEh m_model;
    QPointer<TDataSource> m_dataSource;
    QTableView* m_frozenView = nullptr;
    TGridOptions m_options = dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines;
    TGridOptionsEh m_optionsEh = dghRowHighlight;
    bool m_readOnly = false;
    bool m_flat = false;
    int m_frozenCols = 0;
    TColumnDefValuesEh m_columnDefValues;
    TCanvas* m_canvas = nullptr;
    int m_drawnRecNo = -1;
    bool m_followingDataSet = false;
    bool m_paintFailed = false;
    bool m_applyingColumns = false;
};

} // namespace vcl
