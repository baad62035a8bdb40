#pragma once
// TColumnEh: one column of a data grid, bound to a data-set field by name. Columns are plain
// objects, not widgets, so that the grid, copying, find, the spreadsheet export and printing
// all read the same settings and the same display text.
//
// A column whose KeyList and PickList are both filled is a coded column: it shows, for a field
// value found at position i of KeyList, entry i of PickList. A value that is not among the
// codes, or whose position has no name, shows the field's own display text, so no value is
// ever shown as nothing.
//
// Every setter returns at once when nothing changes; otherwise it stores the value and tells
// its collection once, which tells the grid whether the layout (which columns, where, how
// wide) or only the drawing changed.

#include "TColCellParamsEh.h"
#include "ui/TCanvas.h" // TAlignment
#include "ui/TEvent.h"
#include "ui/TStrings.h"

#include <QString>
#include <Qt>

namespace vcl {

class TDBGridColumnsEh;
class TField;

enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };

/// The Qt alignment that draws `alignment`, vertically centred.
Qt::Alignment ToQtAlignment(TAlignment alignment);

class TColumnEh;

/// A column's own cell-parameter step: OnGetCellParams(Sender, EditMode, Params) may change
/// what the cell of the active row is drawn with.
using TGetColCellParamsEventEh = TEvent<void(TColumnEh*, bool, TColCellParamsEh&)>;

/// The title of a column: caption, its alignment and the sort marker drawn beside it.
class TColumnTitleEh {
public:
    /// The caption set, or the field's display label (the field name) while none is set.
    QString Caption() const;
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TSortMarkerEh SortMarker() const { return m_sortMarker; }
    void SetSortMarker(TSortMarkerEh marker);

private:
    friend class TColumnEh;
    explicit TColumnTitleEh(TColumnEh& column) : m_column(column) {}

    TColumnEh& m_column;
    QString m_caption;
    bool m_captionSet = false;
    TAlignment m_alignment = taLeftJustify;
    TSortMarkerEh m_sortMarker = smNoneEh;
};

class TColumnEh {
public:
    /// The default width of a column in pixels, until one is set.
    static constexpr int kDefaultWidth = 64;

    TColumnEh(const TColumnEh&) = delete;
    TColumnEh& operator=(const TColumnEh&) = delete;
    ~TColumnEh();

    // --- binding ---

    TDBGridColumnsEh& Collection() const { return m_collection; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);
    /// The field of that name in the grid's data set; null without a data set or such a field.
    TField* Field() const;

    /// The position among the grid's columns (0 first); setting it moves the column there,
    /// the others shift. An index out of range is clamped to the last position.
    int Index() const;
    void SetIndex(int index);

    // --- layout ---

    int Width() const { return m_width; }
    /// Kept between MinWidth and MaxWidth when those are set (above 0).
    void SetWidth(int width);
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int width);
    int MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int width);
    bool AutoFitColWidth() const { return m_autoFitColWidth; }
    void SetAutoFitColWidth(bool autoFit);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // --- drawing ---

    TColumnTitleEh& Title() { return m_title; }
    const TColumnTitleEh& Title() const { return m_title; }
    /// The cell text's alignment: the one set, else right for numbers and left for the rest.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    /// Values shown as check boxes: checked for a true (non-zero, "True") value.
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool checkboxes);

    /// The stored codes and the names shown for them, entry for entry.
    TStrings& KeyList() { return m_keyList; }
    const TStrings& KeyList() const { return m_keyList; }
    TStrings& PickList() { return m_pickList; }
    const TStrings& PickList() const { return m_pickList; }
    bool IsCoded() const { return m_keyList.Count() > 0 && m_pickList.Count() > 0; }

    // --- the active row ---

    /// What the cell of the data set's active row shows: the code's name for a coded column,
    /// else the field's display text; empty without a field.
    QString DisplayText() const;
    /// The name a coded column shows for a stored code `code`; empty when `code` is no code of
    /// the column or has no name.
    QString NameOfCode(const QString& code) const;
    /// Whether the active row's value is a checked value for a check-box column.
    bool Checked() const;
    /// Fills the text, alignment and check state of `params` for the active row, then runs
    /// OnGetCellParams, which may change any of them (and the background and font the caller
    /// put there).
    void GetColCellParams(bool editMode, TColCellParamsEh& params);

    TGetColCellParamsEventEh OnGetCellParams;

private:
    friend class TDBGridColumnsEh;
    friend class TColumnTitleEh;
    explicit TColumnEh(TDBGridColumnsEh& collection);

    void layoutChanged();
    void drawingChanged();

    TDBGridColumnsEh& m_collection;
    TColumnTitleEh m_title;
    QString m_fieldName;
    int m_width = kDefaultWidth;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    bool m_autoFitColWidth = false;
    bool m_visible = true;
    bool m_alignmentSet = false;
    TAlignment m_alignment = taLeftJustify;
    bool m_wordWrap = false;
    bool m_checkboxes = false;
    TStrings m_keyList;
    TStrings m_pickList;
};

} // namespace vcl
