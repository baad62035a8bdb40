#pragma once
// The row rules of the review workflow: whether one listed row may be edited, deleted,
// withdrawn or reviewed by the operator, from the operator's rights on the row's account set,
// the row's review state and the operator who made its pending change. A change can be
// withdrawn only by the operator who made it and reviewed only by someone else. The main
// window applies them to the rows of its list frames (GetActionRows).

#include <QString>
#include <optional>

namespace tovrin {

enum class RowAction { Edit, Delete, Undo, Verify, Other };

/// The action named `act`, compared after lower-casing ("edit", "delete", "undo", "verify");
/// Other for any other name.
RowAction RowActionOf(const QString& act);

/// Rights bits: 1 edit (also add and withdraw), 2 delete, 4 review.
enum RightsBit : int { rbEdit = 1, rbDelete = 2, rbVerify = 4 };

/// The rights bit `action` needs (edit and withdraw 1, delete 2, review 4); 0 for Other. A
/// row without it never qualifies, whatever else it holds.
int RequiredBit(RowAction action);

/// What a rule reads of one row; a field the list lacks is empty.
struct RowFacts {
    int grant = 0;
    std::optional<int> state;
    std::optional<QString> modifier;
};

/// Whether the row qualifies for `action`, with review on or off, for the operator whose
/// number (as decimal text) is `operatorId`. Without review, edit and delete follow the
/// rights alone and withdraw and review never qualify; Other never qualifies.
bool RowQualifies(RowAction action, bool reviewOn, const RowFacts& row, const QString& operatorId);

} // namespace tovrin
