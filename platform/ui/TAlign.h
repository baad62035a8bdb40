#pragma once
// Alignment: a child widget docked to one side of its parent, or filling what the docked ones
// leave. The parent's contents rectangle is handed out in this order: top children stacked from
// the top, bottom ones from the bottom, then left ones, right ones, and client children, which
// all fill the same remaining rectangle. Children of one side stack in the order their
// alignment was set. Top and bottom children keep their height, left and right ones their
// width. Hidden children take no room.
//
// Works on any parent widget, with or without a layout of its own: an event filter on the
// parent and on its aligned children lays them out again when the parent is resized, when an
// aligned child is shown, hidden, resized or leaves, and when an alignment is set. Backed by
// QObject::installEventFilter and QWidget::setGeometry.

#include <QWidget>

namespace vcl {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// Aligns `control` in its parent (now and whenever it gets another parent) and lays out the
/// parent's aligned children. alNone takes the control out of the alignment, leaving it where
/// it is.
void SetAlign(QWidget* control, TAlign align);
/// The alignment of `control`; alNone for one never aligned.
TAlign Align(const QWidget* control);

/// Lays out the aligned children of `parent` now, and then theirs, all the way down. Only
/// needed for a hidden parent that was resized: Qt tells a hidden widget of its new size only
/// when it is shown.
void Realign(QWidget* parent);

} // namespace vcl
