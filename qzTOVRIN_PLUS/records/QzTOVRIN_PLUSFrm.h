#pragma once
// TFrmTOVRIN_PLUS: the module's main window, which the host shows as a child window of its
// main form. It tells the record editor, through the published IsVerifyEnabled, whether review
// is on: the review mode is 3 ("off") when the window is made, unless the host's services say
// otherwise.

#include "ui/TForm.h"

namespace tovrin {

class TFrmTOVRIN_PLUS : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(bool IsVerifyEnabled READ IsVerifyEnabled)
public:
    /// The review mode that means "off".
    static constexpr int kReviewModeOff = 3;

    /// A hidden window owned by `owner`.
    explicit TFrmTOVRIN_PLUS(QObject* owner = nullptr);

    /// True exactly when the review mode is not "off".
    bool IsVerifyEnabled() const { return FReviewMode != kReviewModeOff; }

private:
    int FReviewMode = kReviewModeOff;
};

} // namespace tovrin
