/*
 * Decides from plain values whether a row qualifies, without touching a grid or a server.
 * RowActionOf turns the action's name into a RowAction, and RowQualifies combines the rights bit,
 * the review state and the modifier for it. With review on, a missing state disqualifies the row.
 */
#include "QzTOVRIN_PLUS_Rules.h"

namespace tovrin {

namespace {

// Review states of the field "state".
constexpr int kStateReviewed = 1;
constexpr int kStateFirstPending = 2;
constexpr int kStateDeleted = 4;
constexpr int kStateVoided = 5;

// States 2, 3 and 4 count as pending, and so does any above 5; 1 and 5 do not.
bool isPending(const std::optional<int>& state) {
    return state && *state >= kStateFirstPending && *state != kStateVoided;
}

} // namespace

RowAction RowActionOf(const QString& act) {
    const QString name = act.toLower();
    if (name == QLatin1String("edit"))
        return RowAction::Edit;
    if (name == QLatin1String("delete"))
        return RowAction::Delete;
    if (name == QLatin1String("undo"))
        return RowAction::Undo;
    if (name == QLatin1String("verify"))
        return RowAction::Verify;
    return RowAction::Other;
}

// RowQualifies tests these bits itself, so the two must be changed together.
int RequiredBit(RowAction action) {
    switch (action) {
    case RowAction::Edit:
    case RowAction::Undo:
        return rbEdit;
    case RowAction::Delete:
        return rbDelete;
    case RowAction::Verify:
        return rbVerify;
    case RowAction::Other:
        break;
    }
    return 0;
}

bool RowQualifies(RowAction action, bool reviewOn, const RowFacts& row, const QString& operatorId) {
    switch (action) {
    case RowAction::Edit:
        return (row.grant & rbEdit) && (!reviewOn || (row.state && *row.state != kStateDeleted &&
                                                      *row.state != kStateVoided));
    case RowAction::Delete:
        return (row.grant & rbDelete) && (!reviewOn || (row.state && *row.state == kStateReviewed));
    case RowAction::Undo:
        // For a row in state 3 changed by "12", operator "12" can withdraw and "15" can review,
        // given the rights.
        return reviewOn && (row.grant & rbEdit) && isPending(row.state) && row.modifier &&
               *row.modifier == operatorId;
    case RowAction::Verify:
        return reviewOn && (row.grant & rbVerify) && isPending(row.state) && row.modifier &&
               *row.modifier != operatorId;
    case RowAction::Other:
        break;
    }
    return false;
}

} // namespace tovrin
