/*
 * Shows the records of a data set as table rows and keeps the view's current cell and the data
 * set's current record in step in both directions. Moves made in the view go through
 * currentChanged to moveDataSetTo, moves of the data set come back through followCurrentRow, and
 * m_followingDataSet stops the second from setting off the first. Column changes arrive as
 * layoutChanged and end in applyColumns, which sets widths and visibility in the grid and in the
 * overlaid frozen view. Data cells of both views are painted by paintCell, which makes the painted
 * row the active one, lets the handlers alter the cell's parameters and then draws.
 */
#include "TDBGridEh.h"

#include "data/ActiveRowScope.h"
#include "data/TDataSet.h"
#include "ui/ExceptionBarrier.h"
#include "ui/TCanvas.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vcl {

namespace {

// Room beside a cell's text, and the size of the check box and of the sort marker.
constexpr int kTextMargin = 2;
constexpr int kCheckBoxSize = 13;
constexpr int kSortMarkerSize = 7;
constexpr int kIndicatorWidth = 12;

} // namespace

// Every data cell of both views is painted by the grid's pipeline; the delegate only hands
// the cell over.
class TDBGridEh::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGridEh& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The grid's own view leaves the cells that lie wholly under the frozen columns to
        // the frozen view, so that each shown cell is painted, and its handlers run, once.
        if (option.widget == m_grid.viewport() || option.widget == &m_grid) {
            // QRect::right() is the last pixel inside the cell. With 100 pixels frozen, a cell
            // covering 40 to 99 is skipped, while one covering 60 to 100 still shows one pixel and
            // is painted.
            if (option.rect.right() < m_grid.frozenWidth())
                return;
        }
        const bool focused = option.state.testFlag(QStyle::State_HasFocus);
        m_grid.PaintCell(painter, option.rect, index.row(), index.column(), focused);
    }

private:
    TDBGridEh& m_grid;
};

// Titles: the caption placed by the title's alignment and, beside it, the sort marker (a
// triangle pointing up for ascending, down for descending).
class TDBGridEh::TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = section;
        // The style is given an empty text so that it draws only the section's background; the
        // caption is drawn below, where room can be kept for the marker.
        option.text = QString();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const QAbstractItemModel* source = model();
        if (!source)
            return;
        const int marker =
            source->headerData(section, Qt::Horizontal, TDBGridModelEh::SortMarkerRole).toInt();
        // In a section covering x 0 to 99 the caption may use 3 to 96. With a sort marker its
        // right end moves back by 7 + 2 to 87, and the marker takes 89 to 96, so the two never
        // overlap.
        QRect textRect = rect.adjusted(kTextMargin + 1, 0, -kTextMargin - 1, 0);
        if (marker != smNoneEh)
            textRect.setRight(textRect.right() - kSortMarkerSize - kTextMargin);
        const auto alignment = source->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole)
                                   .value<Qt::Alignment>();
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(textRect, int(alignment) | Qt::TextSingleLine,
                          source->headerData(section, Qt::Horizontal).toString());
        if (marker != smNoneEh)
            drawSortMarker(painter, rect, marker == smUpEh);
        painter->restore();
    }

private:
    // Draws inside the caller's save and restore, which undo the render hint set here. The marker
    // hangs on the section's right edge, and its height follows from kSortMarkerSize: half is 7 /
    // 2 = 3, so it reaches 3 pixels above and below the middle.
    void drawSortMarker(QPainter* painter, const QRect& rect, bool up) const {
        const int right = rect.right() - kTextMargin - 1;
        const int left = right - kSortMarkerSize;
        const int middle = rect.center().y();
        const int half = kSortMarkerSize / 2;
        QPainterPath triangle;
        if (up) {
            triangle.moveTo(left, middle + half);
            triangle.lineTo(right, middle + half);
            triangle.lineTo((left + right) / 2.0, middle - half);
        } else {
            triangle.moveTo(left, middle - half);
            triangle.lineTo(right, middle - half);
            triangle.lineTo((left + right) / 2.0, middle + half);
        }
        triangle.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(triangle, palette().color(QPalette::ButtonText));
    }
};

// The indicator column: a narrow fixed column that marks the current record with a triangle.
class TDBGridEh::IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(TDBGridEh& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // Replaces the width the base class would measure from the header's contents by a constant;
    // the height stays the base's. placeFrozenView reads the resulting header width to find where
    // the frozen columns start.
    QSize sizeHint() const override { return {kIndicatorWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = section;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // The model's current row decides, not the view's selection, so the triangle shows the
        // data set's position. It is not repainted by itself: followCurrentRow and currentChanged
        // update this header's viewport.
        if (section != m_grid.m_model.CurrentRow())
            return;
        // The triangle shrinks with low rows: a height of 20 gives half = 4, a height of 6 gives
        // half = 2, so it stays within the row.
        const int half = std::min(4, rect.height() / 3);
        const QPoint middle = rect.center();
        QPainterPath triangle;
        triangle.moveTo(middle.x() - half / 2, middle.y() - half);
        triangle.lineTo(middle.x() + half / 2 + 1, middle.y());
        triangle.lineTo(middle.x() - half / 2, middle.y() + half);
        triangle.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(triangle, palette().color(QPalette::ButtonText));
        painter->restore();
    }

private:
    TDBGridEh& m_grid;
};

// --- construction ---

TDBGridEh::TDBGridEh(QWidget* parent)
    : QTableView(parent), m_columns(this), m_model(m_columns, this) {
    setModel(&m_model);
    // One delegate serves both views. A view does not take ownership of its delegate, so this one
    // is freed as a child of the grid.
    auto* delegate = new Delegate(*this);
    setItemDelegate(delegate);
    setHorizontalHeader(new TitleHeader(this));
    setVerticalHeader(new IndicatorHeader(*this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Tab is the grid's own (focusNextPrevChild): the view's would never let the focus go.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // scrollTo adds a distance in pixels to the horizontal scroll bar's value, which is right only
    // while that bar counts pixels and not columns.
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(1);
    // One fixed height for every row: never measured from the contents of many rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2 * kTextMargin + 2);
    verticalHeader()->setMinimumSectionSize(1);

    // The frozen columns: a second view over the same model and selection, laid over the
    // left edge, scrolled vertically with the grid and never sideways.
    m_frozenView = new QTableView(this);
    // The model has to be set before the selection model: a view refuses a selection model that
    // works on a different model. Sharing the selection is what makes the current row show across
    // both views without any copying.
    m_frozenView->setModel(&m_model);
    m_frozenView->setSelectionModel(selectionModel());
    m_frozenView->setItemDelegate(delegate);
    m_frozenView->setHorizontalHeader(new TitleHeader(m_frozenView));
    m_frozenView->verticalHeader()->hide();
    m_frozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozenView->verticalHeader()->setMinimumSectionSize(1);
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    m_frozenView->setFrameShape(QFrame::NoFrame);
    m_frozenView->setSelectionBehavior(SelectRows);
    m_frozenView->setEditTriggers(NoEditTriggers);
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two vertical scroll bars hand each other their raw values, so both views must count in
    // the same unit, rows or pixels.
    m_frozenView->setVerticalScrollMode(verticalScrollMode());
    // Mouse events go to a view's viewport and not to the view itself, so the filter has to sit
    // there.
    m_frozenView->viewport()->installEventFilter(this);
    m_frozenView->hide();
    // The frozen view and the grid's viewport are both children of the grid; this order puts the
    // frozen columns on top of the scrolled ones.
    viewport()->stackUnder(m_frozenView);

    // The two connections form a ring that ends by itself, since setting a scroll bar to the value
    // it already has emits nothing.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Carries a width dragged in either header to the column. The column reports the change
    // through layoutChanged, and applyColumns then gives both views the new width. During
    // applyColumns the same signal comes from the grid's own calls and is ignored; otherwise a
    // width stretched to fit the grid would be stored as the column's own.
    const auto resized = GuardedSlot(this, [this](int section, int, int width) {
        if (m_applyingColumns)
            return;
        if (TColumnEh* column = m_columns[section]; column && column->Width() != width)
            column->SetWidth(width);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, resized);
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sectionResized, this, resized);
    const auto clicked = GuardedSlot(this, [this](int section) { titleClicked(section); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, clicked);
    connect(m_frozenView->horizontalHeader(), &QHeaderView::sectionClicked, this, clicked);
    connect(&m_columns, &TDBGridColumnsEh::layoutChanged, this,
            GuardedSlot(this, [this] { applyColumns(); }));
    // The views were connected to the model earlier and so have already handled the reset, which
    // drops the current index; applyColumns then sets it again from the model's current row.
    // Clearing m_paintFailed lets a failing paint handler be reported once more for the new rows.
    connect(&m_model, &QAbstractItemModel::modelReset, this, GuardedSlot(this, [this] {
        m_paintFailed = false;
        applyColumns();
    }));
    connect(&m_model, &TDBGridModelEh::currentRowChanged, this,
            GuardedSlot(this, [this](int row) { followCurrentRow(row); }));
    // Comes last because it works on both headers and on the frozen view, which must exist by
    // then.
    applyOptions();
}

TDBGridEh::~TDBGridEh() {
    // Both views let go of the model before it goes, so that neither hears it die.
    m_frozenView->setModel(nullptr);
    // m_model is a member and is destroyed before the QTableView base, which would otherwise still
    // hold a pointer to it.
    setModel(nullptr);
}

// --- data ---

void TDBGridEh::SetDataSource(TDataSource* dataSource) {
    if (dataSource == m_dataSource)
        return;
    m_dataSource = dataSource;
    m_columns.SetDataSource(dataSource);
}

TDataSet* TDBGridEh::DataSet() const {
    return m_columns.DataSet();
}

TField* TDBGridEh::SelectedField() const {
    const TColumnEh* column = m_columns[SelectedIndex()];
    return column ? column->Field() : nullptr;
}

// The current cell's column, or the first visible one while there is no current cell. With no
// visible column it answers -1, for which m_columns[] gives null, so SelectedField then answers
// null too.
int TDBGridEh::SelectedIndex() const {
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    for (int i = 0; i < m_columns.Count(); ++i)
        if (m_columns[i]->Visible())
            return i;
    return -1;
}

void TDBGridEh::SetSelectedIndex(int index) {
    if (index < 0 || index >= m_columns.Count())
        return;
    // Without a current record row 0 is taken, and becoming the current cell there moves the data
    // set to its first record through currentChanged. With no rows at all nothing is selected.
    const int row = std::max(m_model.CurrentRow(), 0);
    if (row < m_model.rowCount())
        selectionModel()->setCurrentIndex(m_model.index(row, index),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
}

// --- look ---

void TDBGridEh::SetOptions(TGridOptions options) {
    if (options == m_options)
        return;
    m_options = options;
    applyOptions();
}

void TDBGridEh::SetOptionsEh(TGridOptionsEh options) {
    if (options == m_optionsEh)
        return;
    m_optionsEh = options;
    viewport()->update();
}

void TDBGridEh::SetFlat(bool flat) {
    if (flat == m_flat)
        return;
    m_flat = flat;
    viewport()->update();
}

void TDBGridEh::SetFrozenCols(int count) {
    // A negative count means none. The count may exceed the number of columns: applyColumns then
    // freezes all the visible ones.
    count = std::max(count, 0);
    if (count == m_frozenCols)
        return;
    m_frozenCols = count;
    applyColumns();
}

void TDBGridEh::applyOptions() {
    horizontalHeader()->setVisible(m_options.testFlag(dgTitles));
    m_frozenView->horizontalHeader()->setVisible(m_options.testFlag(dgTitles));
    verticalHeader()->setVisible(m_options.testFlag(dgIndicator));
    const bool lines = m_options.testFlag(dgColLines) || m_options.testFlag(dgRowLines);
    setShowGrid(lines);
    m_frozenView->setShowGrid(lines);
    const auto resize =
        m_options.testFlag(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed;
    horizontalHeader()->setSectionResizeMode(resize);
    m_frozenView->horizontalHeader()->setSectionResizeMode(resize);
    // Showing or hiding the titles or the indicator shifts the place where the data cells begin,
    // so the frozen view is laid out again.
    placeFrozenView();
}

// Widths and visibility of the columns in both views, and which columns the frozen view shows:
// the first FrozenCols visible ones.
// The widths the columns are shown at: their own, and for the columns that fit the grid
// (AutoFitColWidth) a share of the room the visible columns leave, in proportion to their
// widths and never past their MaxWidth.
std::vector<int> TDBGridEh::shownWidths() const {
    // Holds one entry per column, hidden ones included, so that applyColumns can index it by
    // column number. Only visible columns count towards the used room.
    std::vector<int> widths;
    int used = 0;
    int fitting = 0;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColumnEh* column = m_columns[i];
        widths.push_back(column->Width());
        if (!column->Visible())
            continue;
        used += column->Width();
        if (column->AutoFitColWidth())
            fitting += column->Width();
    }
    const int spare = viewport()->width() - used;
    // Columns are never shrunk to fit: without spare room they keep their own widths and the grid
    // scrolls. The test of fitting also keeps the division below from dividing by zero.
    if (spare <= 0 || fitting <= 0)
        return widths;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColumnEh* column = m_columns[i];
        if (!column->Visible() || !column->AutoFitColWidth())
            continue;
        // With 400 pixels of room, a plain column of 100 and fitting ones of 100 and 50, spare is
        // 150 and fitting is 150, so the last two become 200 and 100. A MaxWidth of 150 on the
        // first of them leaves 50 pixels empty; they are not shared out again. Division rounds
        // down, so the shares never exceed the room, and qint64 keeps the product from
        // overflowing.
        int width = column->Width() + int(qint64(spare) * column->Width() / fitting);
        if (column->MaxWidth() > 0)
            width = std::min(width, column->MaxWidth());
        widths[size_t(i)] = width;
    }
    return widths;
}

void TDBGridEh::applyColumns() {
    // Widths set here are not the user's resizing: the columns keep their own.
    const QScopedValueRollback applying(m_applyingColumns, true);
    const std::vector<int> widths = shownWidths();
    // Counts down over visible columns only. With two frozen columns and column 0 hidden, columns
    // 1 and 2 are frozen.
    int frozenLeft = m_frozenCols;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColumnEh* column = m_columns[i];
        setColumnHidden(i, !column->Visible());
        setColumnWidth(i, widths[size_t(i)]);
        const bool frozen = column->Visible() && frozenLeft > 0;
        if (frozen)
            --frozenLeft;
        m_frozenView->setColumnHidden(i, !frozen);
        m_frozenView->setColumnWidth(i, widths[size_t(i)]);
    }
    placeFrozenView();
    followCurrentRow(m_model.CurrentRow());
}

// Adds up the columns the frozen view does not hide, whether or not that view is itself on screen,
// so placeFrozenView can use the result to decide if it should be shown.
int TDBGridEh::frozenWidth() const {
    int width = 0;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (!m_frozenView->isColumnHidden(i))
            width += m_frozenView->columnWidth(i);
    return width;
}

void TDBGridEh::placeFrozenView() {
    const int width = frozenWidth();
    m_frozenView->setVisible(width > 0);
    if (width == 0)
        return;
    const int left = (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) + frameWidth();
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    // The frozen view starts at the frame's top and covers the title height as well, so its own
    // header lies exactly over the grid's. With a 12 pixel indicator and a 1 pixel frame its left
    // edge is at 13, where the grid's viewport begins.
    m_frozenView->setGeometry(left, frameWidth(), width, viewport()->height() + headerHeight);
    m_frozenView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TDBGridEh::resizeEvent(QResizeEvent* event) {
    // The fitting columns share out the viewport's width, so their widths are worked out again
    // after each resize.
    QTableView::resizeEvent(event);
    Guarded(this, [&] { applyColumns(); });
}

// --- the current record ---

void TDBGridEh::followCurrentRow(int row) {
    // While this is set, currentChanged does not write the new cell's row back to the data set.
    // The rollback restores the earlier value, not false, so a nested call leaves an outer one
    // protected.
    const QScopedValueRollback following(m_followingDataSet, true);
    verticalHeader()->viewport()->update();
    if (row < 0 || row >= m_model.rowCount()) {
        selectionModel()->clear();
        return;
    }
    // With no visible column SelectedIndex gives -1 and column 0 is used instead; the check after
    // it covers a grid without columns. The current column is kept when the data set moves, only
    // the row changes.
    const int column = std::max(SelectedIndex(), 0);
    if (column >= m_model.columnCount())
        return;
    selectionModel()->setCurrentIndex(m_model.index(row, column),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

// Rows count from 0 and record numbers from 1, so row 4 is record 5. Doing nothing when the data
// set is already on that record lets callers that have moved it beforehand set the current cell
// afterwards without a second move.
void TDBGridEh::moveDataSetTo(int row) {
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || row < 0 || row >= dataSet->RecordCount() ||
        dataSet->RecNo() == row + 1)
        return;
    dataSet->SetRecNo(row + 1);
}

void TDBGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!m_followingDataSet && current.isValid())
        Guarded(this, [&] { moveDataSetTo(current.row()); });
    verticalHeader()->viewport()->update();
}

void TDBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    // For a cell of a scrolling column with 100 pixels frozen and its left edge at 60 after the
    // base call, hiddenUnder is -40, and the bar goes back by 40 so that the cell starts right
    // beside the frozen columns.
    if (m_frozenView->isColumnHidden(index.column())) {
        QTableView::scrollTo(index, hint);
        // The view counts a cell under the frozen columns as shown; it is scrolled out from
        // under them.
        if (const int hiddenUnder = visualRect(index).left() - frozenWidth(); hiddenUnder < 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + hiddenUnder);
        return;
    }
    // A frozen cell is always in view sideways: only its row is scrolled to.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

// --- input ---

void TDBGridEh::pressed(QMouseEvent* event) {
    // The event may come from the frozen view's viewport, whose local positions differ from the
    // grid's. Going through the global position gives the handler coordinates of the grid widget,
    // the ones MouseCoord expects.
    const QPoint at = mapFromGlobal(event->globalPosition().toPoint());
    OnMouseDown(this, MouseButtonOf(event->button()),
                ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

void TDBGridEh::mousePressEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        // The data set is moved before the view handles the press, so that it is already on the
        // clicked record when the current cell changes and when OnMouseDown runs.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            moveDataSetTo(index.row());
        QTableView::mousePressEvent(event);
        pressed(event);
    });
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded(this, [&] {
        QTableView::mouseDoubleClickEvent(event);
        OnDblClick(this);
    });
}

// Presses and double clicks on the frozen columns are the grid's own.
bool TDBGridEh::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_frozenView->viewport())
        return QTableView::eventFilter(watched, event);
    // The frozen view must not handle the press itself, so the work of mousePressEvent is repeated
    // here: move the data set, set the shared current index, then call OnMouseDown. Focus is set
    // by hand because the frozen view accepts none. Returning true ends the event.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Guarded(this, [&] {
            const QModelIndex index = m_frozenView->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                moveDataSetTo(index.row());
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            }
            setFocus(Qt::MouseFocusReason);
            pressed(mouse);
        });
        return true;
    }
    // The first press of a double click arrives as an ordinary press and has already made the row
    // current, so only the event is left to raise.
    if (event->type() == QEvent::MouseButtonDblClick) {
        Guarded(this, [&] { OnDblClick(this); });
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGridEh::keyPressEvent(QKeyEvent* event) {
    Guarded(this, [&] {
        int key = event->key();
        const TShiftState shift = ShiftStateOf(event->modifiers());
        // The handler works on the local key: setting it to 0 swallows the key press, and another
        // value is what keyTarget then looks at. A key that is no move goes to the view as the
        // original event, without that replacement.
        OnKeyDown(this, key, shift);
        if (key == 0) {
            event->accept();
            return;
        }
        const QModelIndex target = keyTarget(key, event->modifiers());
        if (!target.isValid()) {
            QTableView::keyPressEvent(event);
            return;
        }
        event->accept();
        TDataSet* dataSet = DataSet();
        // Noted before the move, because setCurrentIndex moves the data set through currentChanged
        // before it returns. A value above 0 also tells the test below that there was an active
        // data set. OnKeyMove therefore stays silent for sideways moves and for Down on the last
        // row.
        const int fromRecNo = dataSet && dataSet->Active() ? dataSet->RecNo() : -1;
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        scrollTo(target);
        if (fromRecNo > 0 && dataSet->Active() && dataSet->RecNo() != fromRecNo)
            OnKeyMove(this, key, shift, fromRecNo);
    });
}

// The grid moves by its own rules rather than the view's: the view's moves depend on the
// style and the modifiers (Ctrl+Down may leave the current cell where it is), and its Tab
// wraps to the next row, so that the focus never leaves the grid.
QModelIndex TDBGridEh::keyTarget(int key, Qt::KeyboardModifiers modifiers) const {
    const int rows = m_model.rowCount();
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : m_model.CurrentRow();
    int column = current.isValid() ? current.column() : SelectedIndex();
    if (rows == 0 || row < 0 || column < 0)
        return {};
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_PageUp:
        row -= pageRows();
        break;
    case Qt::Key_PageDown:
        row += pageRows();
        break;
    case Qt::Key_Home:
        if (ctrl)
            row = 0;
        else
            column = nextVisibleColumn(-1, 1);
        break;
    case Qt::Key_End:
        if (ctrl)
            row = rows - 1;
        else
            column = nextVisibleColumn(m_columns.Count(), -1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (const int next = nextVisibleColumn(column, key == Qt::Key_Left ? -1 : 1); next >= 0)
            column = next;
        break;
    default:
        return {};
    }
    if (column < 0)
        return {};
    // Row steps may overshoot and are cut here: PageDown by 20 from row 95 of 100 gives 115 and
    // lands on row 99.
    return m_model.index(std::clamp(row, 0, rows - 1), column);
}

// The search starts one step beyond the given column, so -1 with step 1 finds the first visible
// column and Count() with step -1 the last. From column 1 with column 2 hidden, step 1 gives 3. It
// does not wrap, and -1 means there is none that way.
int TDBGridEh::nextVisibleColumn(int column, int step) const {
    for (int c = column + step; c >= 0 && c < m_columns.Count(); c += step)
        if (m_columns[c]->Visible())
            return c;
    return -1;
}

int TDBGridEh::pageRows() const {
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // Only whole rows count: 205 pixels with rows of 20 make a page of 10. At least 1 is answered,
    // so that the page keys still move in a very low grid.
    return std::max(1, viewport()->height() / rowHeight);
}

bool TDBGridEh::focusNextPrevChild(bool next) {
    const QModelIndex current = currentIndex();
    if (m_options.testFlag(dgTabs) && hasFocus() && current.isValid()) {
        if (const int column = nextVisibleColumn(current.column(), next ? 1 : -1); column >= 0) {
            const QModelIndex target = m_model.index(current.row(), column);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
            scrollTo(target);
            return true;
        }
    }
    // Past the edge the focus goes on as from any other control.
    return QWidget::focusNextPrevChild(next);
}

void TDBGridEh::titleClicked(int section) {
    TColumnEh* column = m_columns[section];
    if (!column)
        return;
    // With title buttons on, a click raises both events, the button's first; without them only
    // OnTitleClick.
    if (m_columnDefValues.Title.TitleButton)
        OnTitleBtnClick(this, section, column);
    OnTitleClick(column);
}

TGridCoord TDBGridEh::MouseCoord(int x, int y) const {
    const bool titles = horizontalHeader()->isVisible();
    const bool indicator = verticalHeader()->isVisible();
    // Titles and indicator lie outside the viewport, so a negative offset here tells them from
    // data cells. When shown they take coordinate 0 and push the data by one: data row 3, column 2
    // is Y 4, X 3 with both, and Y 3, X 2 with neither.
    const QPoint inViewport = QPoint(x, y) - viewport()->geometry().topLeft();
    TGridCoord cell;
    if (titles && y >= frameWidth() && inViewport.y() < 0)
        cell.Y = 0;
    else if (const int row = rowAt(inViewport.y()); row >= 0)
        cell.Y = row + (titles ? 1 : 0);
    if (indicator && x >= frameWidth() && inViewport.x() < 0) {
        cell.X = 0;
    } else {
        // Under the frozen columns the grid's own view has scrolled columns at the same x, so the
        // frozen view is asked there. Its left edge matches the viewport's, so the x needs no
        // conversion.
        const bool onFrozen = m_frozenView->isVisible() && inViewport.x() < frozenWidth();
        const int column =
            onFrozen ? m_frozenView->columnAt(inViewport.x()) : columnAt(inViewport.x());
        if (column >= 0)
            cell.X = column + (indicator ? 1 : 0);
    }
    return cell;
}

// --- painting ---

void TDBGridEh::PaintCell(QPainter* painter, const QRect& rect, int row, int column, bool focused) {
    // Qt does not support exceptions passing through its event handling, and a delegate's paint is
    // called from there, so nothing thrown by a handler may leave this method.
    try {
        paintCell(painter, rect, row, column, focused);
    } catch (...) {
        // A handler that fails for one cell fails for every cell of every paint: it is
        // reported once, until the rows are read again.
        if (!m_paintFailed) {
            // Set before the report, so that a repaint that happens while the error is being shown
            // does not report it again.
            m_paintFailed = true;
            HandleCurrentException(this);
        }
    }
}

void TDBGridEh::paintCell(QPainter* painter, const QRect& rect, int row, int column, bool focused) {
    TColumnEh* gridColumn = m_columns[column];
    if (!gridColumn)
        return;
    // Asked before the row is scoped: inside the scope the data set answers for the painted row.
    const bool selected = row == m_model.CurrentRow();
    const ActiveRowScope scope(DataSet(), row + 1);
    // Declared after the row scope and therefore run before it ends, also when a handler throws.
    // m_canvas points to a local object and must not be left set once the painting is over.
    const auto restore = qScopeGuard([this] {
        m_canvas = nullptr;
        m_drawnRecNo = -1;
    });
    m_drawnRecNo = row + 1;

    TColCellParamsEh params;
    params.State.setFlag(gdSelected, selected);
    params.State.setFlag(gdFocused, focused && hasFocus());
    params.Font = TFont(font());
    const bool highlighted = selected && m_optionsEh.testFlag(dghRowHighlight);
    params.Background = highlighted ? clHighlight : clWindow;
    params.Font.SetColor(highlighted ? clHighlightText : clWindowText);
    // The order decides who wins: the grid's handler sees the default colours, then the column
    // fills text, alignment and check state and runs its own handler, which can override what the
    // grid's handler chose.
    OnGetCellParams(this, gridColumn, params.Font, params.Background, params.State);
    gridColumn->GetColCellParams(false, params);

    TCanvas canvas(painter, this);
    canvas.Brush().Color = params.Background;
    canvas.Font() = params.Font;
    m_canvas = &canvas;
    // A draw handler replaces the default drawing altogether, including the filling of the
    // background. The brush, the font and m_canvas are set before it so that it starts from the
    // cell's final parameters.
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, column, gridColumn, params.State);
    else
        defaultDraw(canvas, rect, params, *gridColumn);
}

void TDBGridEh::defaultDraw(TCanvas& canvas, const QRect& rect, const TColCellParamsEh& params,
                            const TColumnEh& column) {
    canvas.FillRect(rect);
    if (column.Checkboxes()) {
        // Centres the box, and cuts it to the cell when that is smaller. In a cell 64 wide the box
        // starts at offset 25; in one 9 wide the offset is 0 and the box is 9 wide.
        const QRect box(rect.left() + std::max(0, (rect.width() - kCheckBoxSize) / 2),
                        rect.top() + std::max(0, (rect.height() - kCheckBoxSize) / 2),
                        std::min(kCheckBoxSize, rect.width()),
                        std::min(kCheckBoxSize, rect.height()));
        canvas.DrawCheckBox(box, params.Checked, isEnabled());
        return;
    }
    canvas.TextRect(rect.adjusted(kTextMargin, 0, -kTextMargin, 0), params.Text, params.Alignment,
                    column.WordWrap());
}

} // namespace vcl
