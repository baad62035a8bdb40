#include "Qzwaitform.h"

#include "HostServices.h"
#include "ui/KeyboardHandback.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace qz {

namespace {

struct WaitState {
    QPointer<QFrame> notice;
    /// The window that had the keyboard when the notice came up, and its focused widget.
    vcl::KeyboardHolder holderBefore;
    int depth = 0;
};

WaitState& waitState() {
    static WaitState state;
    return state;
}

QFrame* makeNotice(const QString& text) {
    // The frame has no parent to own it; WA_DeleteOnClose frees it, and the QPointer in WaitState
    // then turns null by itself.
    auto* notice =
        new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    notice->setObjectName(QStringLiteral("qzWaitForm"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    notice->setFrameShape(QFrame::Box);
    notice->setLineWidth(1);
    auto* label = new QLabel(text, notice);
    label->setObjectName(QStringLiteral("lblWaitText"));
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(notice);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(label);
    notice->adjustSize();
    return notice;
}

void centreOver(const QWidget* anchor, QWidget* notice) {
    const QRect area = anchor ? anchor->frameGeometry()
                              : (QGuiApplication::primaryScreen()
                                     ? QGuiApplication::primaryScreen()->availableGeometry()
                                     : QRect(0, 0, 800, 600));
    QRect frame = notice->frameGeometry();
    frame.moveCenter(area.center());
    notice->move(frame.topLeft());
}

} // namespace

QString DefaultWaitText() {
    return QStringLiteral("正在处理，请稍候……");
}

void ShowWaitForm(const QString& text) {
    const HostServices& host = InstalledHostServices();
    if (host.showWaitForm) {
        host.showWaitForm(text);
        return;
    }
    WaitState& state = waitState();
    if (state.depth++ > 0) {
        if (state.notice)
            state.notice->findChild<QLabel*>()->setText(text);
        return;
    }
    state.notice = makeNotice(text);
    state.holderBefore = vcl::KeyboardHolderFor(state.notice);
    centreOver(state.holderBefore.window, state.notice);
    state.notice->show();
    // The caller blocks right after this; paint the notice now so that it is seen at all.
    state.notice->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CloseWaitForm() {
    const HostServices& host = InstalledHostServices();
    if (host.closeWaitForm) {
        host.closeWaitForm();
        return;
    }
    WaitState& state = waitState();
    if (state.depth == 0 || --state.depth > 0)
        return;
    const QPointer<QFrame> notice = state.notice;
    if (notice)
        notice->close();
    // The notice asks not to be activated, but a window system may activate it all the same
    // (the offscreen one does, once the caller lets events run); closing it would then leave
    // no window with the keyboard; the notice's activation may also still be on its way. The
    // window that had the keyboard before gets it back, unless another one has taken it
    // meanwhile; with the focus where the work left it in that window.
    QWidget* const before = state.holderBefore.window;
    const QWidget* active = QApplication::activeWindow();
    if (before && (!active || active == before || active == notice || !active->isVisible()))
        vcl::GiveKeyboardBack({before, before->focusWidget()}, notice);
    QGuiApplication::restoreOverrideCursor();
}

bool IsWaitFormShown() {
    // Deletion after close waits for the event loop, so the pointer can still be set for a moment;
    // the depth test covers that gap.
    return waitState().depth > 0 && !waitState().notice.isNull();
}

} // namespace qz
