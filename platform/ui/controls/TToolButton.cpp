/*
 * Joins a QToolButton to the tool bar it sits on and to an optional action. Changes of image index
 * and style end in Restyle, which looks up the parent bar afresh and takes picture, icon size,
 * raising and caption placement from it. A change of the bound action arrives through
 * followAction, which copies its visibility and image index into the button before restyling.
 * Separators bypass Qt's painting and draw a groove of their own.
 */
#include "TToolButton.h"

#include "ui/ExceptionBarrier.h"
#include "ui/TAction.h"
#include "ui/TImageList.h"
#include "ui/controls/TToolBar.h"

#include <QPainter>

namespace vcl {

namespace {

/// The width a separator starts with.
constexpr int kSeparatorWidth = 8;

} // namespace

TToolButton::TToolButton(QWidget* parent) : TControl<QToolButton>(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A bound action runs through its own trigger; only a plain button raises OnClick.
    connect(this, &QToolButton::clicked, this, GuardedSlot(this, [this] {
                // m_action is a QPointer, so once a bound action is destroyed the button raises
                // OnClick again.
                if (!m_action)
                    OnClick(this);
            }));
    Restyle();
}

void TToolButton::SetCaption(const QString& caption) {
    setText(caption);
}

void TToolButton::SetImageIndex(int index) {
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    Restyle();
}

void TToolButton::SetStyle(int style) {
    if (m_style == style)
        return;
    const bool wasSeparator = IsSeparator();
    m_style = style;
    setCheckable(style == tbsCheck);
    // Only the step from a button to a separator sets the width; going from tbsSeparator to
    // tbsDivider keeps the width it has.
    if (IsSeparator() && !wasSeparator)
        resize(kSeparatorWidth, height());
    Restyle();
    update();
}

void TToolButton::SetAction(TAction* action) {
    if (m_action == action)
        return;
    if (m_action) {
        disconnect(m_action, nullptr, this, nullptr);
        removeAction(m_action);
    }
    m_action = action;
    if (!action)
        return;
    setDefaultAction(action);
    // QToolButton follows the action's text, tip and enabling; visibility and the picture
    // from the bar's images are the toolkit's and follow here, after Qt's own update.
    connect(action, &QAction::changed, this, &TToolButton::followAction);
    // The signal tells only of later changes, so the state the action already has is taken over
    // here.
    followAction();
}

void TToolButton::followAction() {
    if (!m_action)
        return;
    setVisible(m_action->Visible());
    m_imageIndex = m_action->ImageIndex();
    Restyle();
}

TToolBar* TToolButton::ToolBar() const {
    // The cast gives null for a parent of another class; Restyle then uses no images, no raising
    // and no caption.
    return qobject_cast<TToolBar*>(parentWidget());
}

void TToolButton::Restyle() {
    const TToolBar* bar = ToolBar();
    const TImageList* images = bar ? bar->Images() : nullptr;
    if (images) {
        setIcon(images->Icon(m_imageIndex));
        setIconSize(QSize(images->Width(), images->Height()));
    } else if (!m_action) {
        // Only a plain button is cleared; one with an action keeps the icon Qt took from the
        // action.
        setIcon(QIcon());
    }
    setAutoRaise(bar && bar->Flat());
    setToolButtonStyle(bar && bar->ShowCaptions() ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonIconOnly);
}

void TToolButton::paintEvent(QPaintEvent* event) {
    if (!IsSeparator()) {
        TControl<QToolButton>::paintEvent(event);
        return;
    }
    const TToolBar* bar = ToolBar();
    if (!bar || !bar->Flat())
        return;
    QPainter painter(this);
    // A width of 8 gives x = 3: dark line at 3, light line at 4. At height 22 they run from 2 to
    // 19, leaving two pixels free at each end.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 2, x, height() - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 2, x + 1, height() - 3);
}

} // namespace vcl
