#pragma once
// What one cell of a data grid is drawn with: background, font, text, alignment and check
// state, and the cell's state in the grid. The grid fills it for every painted cell, lets the
// grid's and the column's cell-parameter handlers change it, then draws from it.

#include "ui/TCanvas.h"
#include "ui/TColor.h"
#include "ui/TFont.h"

#include <QFlags>
#include <QString>

namespace vcl {

enum TGridDrawStateItem : unsigned {
    gdSelected = 0x1, ///< the cell is in the grid's selected (current) row
    gdFocused = 0x2,  ///< the cell is the current cell and the grid has the focus
    gdFixed = 0x4,    ///< a title or indicator cell
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

struct TColCellParamsEh {
    TColor Background = clWindow;
    TFont Font;
    QString Text;
    TAlignment Alignment = taLeftJustify;
    /// For a check-box column: whether the box is ticked.
    bool Checked = false;
    TGridDrawState State;
};

} // namespace vcl
