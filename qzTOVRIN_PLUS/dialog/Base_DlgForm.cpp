/*
 * Builds a fixed-size dialog with a head panel and a foot holding OK and Cancel, and supplies
 * helpers that fill, lock, check and compare a dialog's input controls. The constructor creates
 * the controls before it assigns the creation and show handlers that use them. The helpers for
 * record data pair controls with field names by position, and most property access goes through
 * published names, so different control classes share one path. While key preview is on, an
 * application-wide filter offers typed characters to OnKeyPress before the focused control
 * receives them, and the handler's change to the character decides what is delivered.
 */
#include "Base_DlgForm.h"

#include "ControlBinding.h"
#include "Psadodb.h"
#include "Qzobjutils.h"
#include "Qzwinutils.h"
#include "data/Decimal.h"
#include "data/Recordset.h"
#include "host/qzPubUtils.h"
#include "resources/MapTools.h"
#include "ui/ExceptionBarrier.h"
#include "ui/Properties.h"
#include "ui/TAlign.h"
#include "ui/TApplication.h"
#include "ui/TPanel.h"
#include "ui/controls/TBevel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TDateTimePicker.h"
#include "ui/controls/TEdit.h"
#include "ui/controls/TImage.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TMemo.h"
#include "ui/controls/TabOrder.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace dialog {

namespace {

constexpr vcl::TColor kReadOnlyColor = 0xF0F0F0;
/// The full-width asterisk that marks a required field's label.
const QString kRequiredMark = QStringLiteral("＊");

/// Whether `object` is one of the dialog's controls that take the focus: a windowed control
/// of the toolkit (it publishes TabStop), not an inner widget of a composite one.
bool isWindowedControl(const QObject* object) {
    return vcl::IsWindowedControl(object) && object->metaObject()->indexOfProperty("TabStop") >= 0;
}

/// The windowed controls directly on `container`, in its control order.
QList<QWidget*> windowedChildren(const QWidget* container) {
    QList<QWidget*> controls;
    // children() follows creation order, altered by raise() and lower(), and not the tab order.
    // Hidden and disabled controls are listed too.
    for (QObject* child : container->children())
        if (isWindowedControl(child))
            controls.append(static_cast<QWidget*>(child));
    return controls;
}

/// Higher first, then further left; a control against itself or nothing is equal.
int compareByPosition(QObject* a, QObject* b) {
    if (a == b || !a || !b)
        return 0;
    const auto* left = static_cast<QWidget*>(a);
    const auto* right = static_cast<QWidget*>(b);
    // The positions are relative to the parent, so only siblings compare meaningfully. Any
    // difference in y outweighs x: a control at (200, 10) comes before one at (10, 11), so
    // controls meant as one row need the same y.
    if (left->y() != right->y())
        return left->y() < right->y() ? -1 : 1;
    if (left->x() != right->x())
        return left->x() < right->x() ? -1 : 1;
    return 0;
}

/// The toolkit's control behind the focused widget: the widget itself or the nearest parent
/// that is a windowed control (the edit field of a combo box stands for the box).
QWidget* focusedControl(QWidget* focus) {
    // The window itself is never tested. When no control is found on the way up, the result is the
    // argument unchanged, which may be null or the form.
    for (QWidget* widget = focus; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (isWindowedControl(widget))
            return widget;
    return focus;
}

/// Whether the control and every container up to its window are shown and enabled, so that
/// it can take the focus.
bool canFocus(const QWidget* control) {
    // isHidden() reports only the widget's own state, so a control in a hidden panel is found out
    // only by walking up. The window is tested as well, which makes the answer false until the
    // dialog has been shown.
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (widget->isHidden() || !widget->isEnabled())
            return false;
        if (widget->isWindow())
            break;
    }
    return true;
}

/// Whether the user can change the control: by its "ReadOnly", else its "Enabled", else
/// whether it can take the focus.
bool isOpenToInput(const QWidget* control) {
    // A published ReadOnly decides alone: a disabled control whose ReadOnly is false still counts
    // as open here. CheckRequired therefore asks canFocus as well.
    if (vcl::IsPublishedProp(control, QStringLiteral("ReadOnly")))
        return !vcl::GetPropValue(control, QStringLiteral("ReadOnly")).toBool();
    if (vcl::IsPublishedProp(control, QStringLiteral("Enabled")))
        return vcl::GetPropValue(control, QStringLiteral("Enabled")).toBool();
    return canFocus(control);
}

/// The name of a required control in its prompt.
QString promptCaption(const QWidget* control) {
    QString caption = vcl::GetPropValue(control, QStringLiteral("Hint")).toString();
    // A caption label wins over the hint. Every required mark is taken out, so "＊姓名" is prompted
    // as "姓名".
    if (const vcl::TLabel* label = FindCaptionLabel(control))
        caption = label->Caption();
    return caption.trimmed().remove(kRequiredMark);
}

void paintRed(QObject* control) {
    if (QObject* font = vcl::GetObjectProp(control, QStringLiteral("Font")))
        vcl::SetPropValue(font, QStringLiteral("Color"), vcl::clRed);
}

bool isMarkupCharacter(QChar key) {
    return key == u'"' || key == u'&' || key == u'\'' || key == u'<' || key == u'>';
}

vcl::TBitBtn* newButton(QWidget* parent, const char* name, const QString& caption, int left,
                        QStyle::StandardPixmap glyph) {
    auto* button = new vcl::TBitBtn(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    // Top 8 and height 25 leave 8 pixels below the button in the 41-pixel foot. With lefts of 222
    // and 326 the two buttons stand 19 pixels apart, and the second ends at 411 of the form's 429.
    button->setGeometry(left, 8, 85, 25);
    button->SetGlyph(button->style()->standardPixmap(glyph));
    return button;
}

vcl::TLabel* newLabel(QWidget* parent, const char* name) {
    auto* label = new vcl::TLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The object name doubles as the first caption, so a label shows its own name until a dialog
    // gives it a text.
    label->SetCaption(QString::fromLatin1(name));
    label->SetTransparent(true);
    return label;
}

} // namespace

TBaseDialogForm::TBaseDialogForm(QObject* owner) : vcl::TForm(owner) {
    createComponents();
    // Assigning OnCreate or OnShow elsewhere replaces these handlers; a dialog that does so must
    // call FormCreate or FormShow itself to keep their work.
    OnCreate = vcl::TNotifyEvent(this, &TBaseDialogForm::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TBaseDialogForm::FormShow);
}

TBaseDialogForm::~TBaseDialogForm() {
    // qApp is null when the form outlives the application object, and then there is nothing left
    // to unhook from.
    if (m_keyPreview && qApp)
        qApp->removeEventFilter(this);
}

void TBaseDialogForm::createComponents() {
    setObjectName(QStringLiteral("BaseDialogForm"));
    resize(429, 322);
    QFont formFont(QStringLiteral("宋体"));
    // A pixel size keeps the text in step with the pixel coordinates used below; a point size
    // would vary with the screen's resolution.
    formFont.setPixelSize(12);
    setFont(formFont);
    SetBorderStyle(bsDialog);

    PanelFoot = new vcl::TPanel(this);
    PanelFoot->setObjectName(QStringLiteral("PanelFoot"));
    PanelFoot->SetHeight(41);
    vcl::SetAlign(PanelFoot, vcl::alBottom);
    BBtnOK = newButton(PanelFoot, "BBtnOK", QStringLiteral("确定"), 222, QStyle::SP_DialogOkButton);
    BBtnCancel = newButton(PanelFoot, "BBtnCancel", QStringLiteral("取消"), 326,
                           QStyle::SP_DialogCancelButton);
    BBtnCancel->SetCancel(true);
    BBtnCancel->SetModalResult(vcl::mrCancel);

    PanelHead = new vcl::TPanel(this);
    PanelHead->setObjectName(QStringLiteral("PanelHead"));
    PanelHead->SetHeight(25);
    vcl::SetAlign(PanelHead, vcl::alTop);

    ImageTool = new vcl::TImage(PanelHead);
    ImageTool->setObjectName(QStringLiteral("ImageTool"));
    ImageTool->setGeometry(18, 89, 32, 40);
    ImageTool->SetVisible(false);

    LabelTitle = newLabel(PanelHead, "LabelTitle");
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelTitle->SetVisible(false);

    LabelDesc = newLabel(PanelHead, "LabelDesc");
    LabelDesc->move(56, 6);

    imgbg = new vcl::TImage(PanelHead);
    imgbg->setObjectName(QStringLiteral("imgbg"));
    // A top of 80 lies outside the 25-pixel head, and a child is clipped to its parent, so this
    // image shows only after the head is made taller or the image is moved.
    imgbg->setGeometry(192, 80, 105, 105);

    Bevel1 = new vcl::TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->SetHeight(1);
    Bevel1->SetVisible(false);
    vcl::SetAlign(Bevel1, vcl::alTop);
    Bevel2 = new vcl::TBevel(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->SetHeight(1);
    Bevel2->SetVisible(false);
    vcl::SetAlign(Bevel2, vcl::alBottom);

    lblSubTitleBottomLine = new vcl::TLabel(PanelHead);
    lblSubTitleBottomLine->setObjectName(QStringLiteral("lblSubTitleBottomLine"));
    // Automatic sizing goes off before the height is set, so that the empty caption cannot
    // determine the size of this one-pixel line.
    lblSubTitleBottomLine->SetAutoSize(false);
    lblSubTitleBottomLine->SetCaption(QString());
    lblSubTitleBottomLine->SetHeight(1);
    lblSubTitleBottomLine->SetColor(vcl::clMedGray);
    vcl::SetAlign(lblSubTitleBottomLine, vcl::alBottom);

    // The panels' places in the tab order as the layout gives them; SortTabOrder renumbers
    // them at creation anyway.
    PanelFoot->SetTabOrder(0);
    PanelHead->SetTabOrder(1);
}

// Qt hides a visible window when its flags are set, so a later change needs another show(). The
// stored style also matters to FormKeyPress, where Enter moves the focus only for bsDialog.
void TBaseDialogForm::SetBorderStyle(int style) {
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == bsDialog)
        flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    setWindowFlags(flags);
}

void TBaseDialogForm::SetKeyPreview(bool preview) {
    // Installing a filter twice would move it ahead of the application's other filters, so a
    // repeated value changes nothing.
    if (preview == m_keyPreview)
        return;
    m_keyPreview = preview;
    // Qt delivers a key to the focused widget first; only an application-wide filter sees it
    // before that widget does.
    if (preview)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TBaseDialogForm::FormCreate(QObject* /*Sender*/) {
    // A picture assigned before creation keeps its own place and settings; only an empty image
    // gets the standard one.
    if (!ImageTool->HasPicture()) {
        ImageTool->setGeometry(10, 3, 40, 32);
        ImageTool->SetPicture(tovrin::MapToolsBitmap());
        ImageTool->SetStretch(true);
        ImageTool->SetTransparent(true);
    }
    // Only controls that exist by now are sorted. One added later comes last in the order until
    // SortTabOrder runs again.
    SortTabOrder();
    tovrin::SkinForm(this, 0);
}

void TBaseDialogForm::FormShow(QObject* /*Sender*/) {
    // These parts are hidden at every showing, so a dialog that wants one visible must show it
    // after this handler has run.
    LabelTitle->SetVisible(false);
    ImageTool->SetVisible(false);
    Bevel1->SetVisible(false);
    Bevel2->SetVisible(false);
    // What the window system's frame change does for a native window: the aligned controls
    // and the window's decoration are laid out again for the form's current settings.
    vcl::Realign(this);
    updateGeometry();
    update();
}

// Works as an OnKeyPress handler: a Key set to 0 makes previewKey swallow the character, while an
// unchanged Key goes on to the focused control. Returning early on Enter therefore leaves it to
// the control, as a memo that takes line breaks needs.
void TBaseDialogForm::FormKeyPress(QObject* /*Sender*/, QChar& Key) {
    QWidget* control = focusedControl(QApplication::focusWidget());
    if (Key == QChar(13)) {
        if (m_formStyle != fsNormal || m_borderStyle != bsDialog)
            return;
        if (auto* memo = qobject_cast<vcl::TMemo*>(control); memo && memo->WantReturns())
            return;
        Key = QChar(0);
        focusNextChild();
        return;
    }
    // focusedControl turns an inner edit field into the control around it, so these characters are
    // dropped only where the control itself is a TEdit, and pass in a combo box.
    if (isMarkupCharacter(Key) && qobject_cast<vcl::TEdit*>(control))
        Key = QChar(0);
}

// Sorts only the controls directly on the form; those inside panels keep their order. Once
// aligned, PanelHead at y 0 gets order 0 and PanelFoot at y 281 gets 1, the reverse of what
// createComponents wrote.
void TBaseDialogForm::SortTabOrder() {
    QList<QObject*> controls;
    for (QWidget* control : windowedChildren(this))
        controls.append(control);
    if (controls.size() >= 2)
        qz::doListSort(controls, compareByPosition);
    // Writing from 0 upwards matters: each move shifts only the controls behind it, so places
    // already written stay right.
    for (int i = 0; i < controls.size(); ++i)
        vcl::SetControlTabOrder(static_cast<QWidget*>(controls.at(i)), i);
}

// Unlocking does not bring back earlier settings: a windowed control comes out with a tab stop,
// and a published Color becomes clWindow, whatever they were before. Without its tab stop a locked
// control is skipped by Tab but can still be clicked, so its text stays reachable.
void TBaseDialogForm::SetControlReadOnly(QWidget* Control, bool ReadOnly) {
    if (!Control)
        return;
    if (isWindowedControl(Control))
        vcl::SetControlTabStop(Control, !ReadOnly);
    if (vcl::IsPublishedProp(Control, QStringLiteral("ReadOnly")))
        vcl::SetPropValue(Control, QStringLiteral("ReadOnly"), ReadOnly);
    if (!qobject_cast<vcl::TPanel*>(Control) &&
        vcl::IsPublishedProp(Control, QStringLiteral("Color")))
        vcl::SetPropValue(Control, QStringLiteral("Color"),
                          ReadOnly ? kReadOnlyColor : vcl::clWindow);
    // A push button is locked by disabling it, since being read-only would not stop a click.
    if (qobject_cast<QPushButton*>(Control))
        vcl::SetPropValue(Control, QStringLiteral("Enabled"), !ReadOnly);
}

void TBaseDialogForm::SetControlsReadOnly(const QList<QObject*>& Controls, bool ReadOnly) {
    // Null entries and objects that are no widgets are skipped. Graphic controls are not, so a
    // listed label is recoloured when it publishes Color.
    for (QObject* entry : Controls)
        if (entry && entry->isWidgetType())
            SetControlReadOnly(static_cast<QWidget*>(entry), ReadOnly);
}

void TBaseDialogForm::SetFormReadOnly() {
    setFormReadOnly(this);
}

void TBaseDialogForm::setFormReadOnly(QWidget* container) {
    for (QWidget* child : windowedChildren(container)) {
        // A group box keeps its own settings, but the controls inside it are still locked by the
        // descent below.
        if (!qobject_cast<QGroupBox*>(child))
            SetControlReadOnly(child, true);
        // The head and foot panels are locked themselves but not entered, which leaves BBtnCancel
        // usable in a read-only dialog. The descent passes only through controls that
        // windowedChildren lists.
        if (child != PanelHead && child != PanelFoot)
            setFormReadOnly(child);
    }
}

bool TBaseDialogForm::CheckRequired(const QList<QObject*>& Controls) {
    for (QObject* entry : Controls) {
        if (!isWindowedControl(entry))
            continue;
        auto* control = static_cast<QWidget*>(entry);
        // A control the user cannot fill in must not block the dialog, so read-only, disabled and
        // hidden ones count as satisfied. As canFocus fails for an unshown window, the check
        // passes entirely before the dialog is shown.
        if (!isOpenToInput(control) || !IsControlEmpty(control) || !canFocus(control))
            continue;
        // The focus moves before the message opens, so the user is at the empty control once the
        // box is closed. Only the first empty control is reported.
        control->setFocus();
        qz::qzMsgBox(QStringLiteral("请输入『") + promptCaption(control) + QStringLiteral("』"),
                     QStringLiteral("提示"), qz::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

int TBaseDialogForm::boundField(const ado::Recordset& recordset, const QString& name) const {
    // A negative index tells the caller to skip the pair after the user has seen the message; the
    // remaining pairs are still handled.
    const int field = recordset.FieldIndex(name);
    if (field < 0)
        qz::qzMsgBox(QStringLiteral("未找到字段『") + name + QStringLiteral("』"),
                     QStringLiteral("错误"), qz::MB_ICONHAND);
    return field;
}

void TBaseDialogForm::LoadControls(const ado::Recordset& Recordset, const QList<QObject*>& Controls,
                                   const QStringList& FieldNames) {
    // Pairs go by index up to the shorter list: three controls and two names load two controls. A
    // skipped entry still uses up its name, so the lists must stay in step.
    const qsizetype pairs = std::min(Controls.size(), FieldNames.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        if (!isWindowedControl(Controls.at(i)) || boundField(Recordset, FieldNames.at(i)) < 0)
            continue;
        loadControl(static_cast<QWidget*>(Controls.at(i)),
                    qz::TpsADOData::GetFieldValue(Recordset, FieldNames.at(i)));
    }
}

void TBaseDialogForm::loadControl(QWidget* control, const QVariant& value) {
    // The handler is attached after the value is written, so the first load cannot run it. An
    // OnChange the dialog has already set is kept.
    WriteControlValue(control, value);
    // Ticking or clearing the check box later shows the date again or blanks the field.
    if (auto* picker = qobject_cast<vcl::TDateTimePicker*>(control); picker && !picker->OnChange)
        picker->OnChange = vcl::TNotifyEvent(this, &TBaseDialogForm::DatePickerFormatChange);
}

void TBaseDialogForm::MarkChangedControls(const ado::Recordset& Recordset,
                                          const QList<QObject*>& Controls,
                                          const QStringList& FieldNames) {
    const qsizetype pairs = std::min(Controls.size(), FieldNames.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        if (!isWindowedControl(Controls.at(i)) || boundField(Recordset, FieldNames.at(i)) < 0)
            continue;
        auto* control = static_cast<QWidget*>(Controls.at(i));
        // A control that matches the record is passed over without resetting its colour, so red
        // from an earlier call remains.
        if (ControlShowsValue(control, qz::TpsADOData::GetFieldValue(Recordset, FieldNames.at(i))))
            continue;
        paintRed(control);
        if (vcl::TLabel* label = FindCaptionLabel(control))
            label->Font()->SetColor(vcl::clRed);
    }
}

void TBaseDialogForm::DatePickerFormatChange(QObject* Sender) {
    if (auto* picker = qobject_cast<vcl::TDateTimePicker*>(Sender))
        picker->SetFormat(picker->Checked() ? QString() : QStringLiteral("'"));
}

void TBaseDialogForm::showEvent(QShowEvent* event) {
    // Shows that come from the window system, such as restoring a minimised window, are
    // spontaneous; skipping them keeps the place the user moved the dialog to. Each show by the
    // program centres it again.
    if (!event->spontaneous())
        centreOnMainForm();
    vcl::TForm::showEvent(event);
}

void TBaseDialogForm::centreOnMainForm() {
    QRect area;
    if (QWidget* mainForm = vcl::Application()->MainForm(); mainForm && mainForm != this)
        area = mainForm->frameGeometry();
    else if (QScreen* screen = this->screen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    // The frame is centred, not the client area. For a main form frame at (100, 100) of 800 by 600
    // the centre is (499, 399), and a dialog frame of 435 by 350 gets its top left at (282, 225).
    // move() also counts from the frame's corner.
    QRect placed = frameGeometry();
    placed.moveCenter(area.center());
    move(placed.topLeft());
}

// The filter sees the events of every window in the application, so keys for other windows,
// including a message box opened from this form, pass through untouched. Returning false lets the
// key continue; true stops it.
bool TBaseDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return vcl::TForm::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    // Only the key's first delivery counts: a key the focused widget ignores travels on to its
    // parents, and the filter sees it again for each of them.
    if (receiver != QApplication::focusWidget() || receiver->window() != this)
        return false;
    return vcl::GuardedValue(this, false,
                             [&] { return previewKey(receiver, static_cast<QKeyEvent*>(event)); });
}

bool TBaseDialogForm::previewKey(QWidget* receiver, QKeyEvent* event) {
    // Keys without text, such as arrows, and texts of two UTF-16 units are not offered to the
    // handler, which takes a single QChar.
    const QString text = event->text();
    if (!OnKeyPress || text.size() != 1 || m_replacingKey)
        return false;
    QChar key = text.at(0);
    OnKeyPress(this, key);
    // An unchanged character leaves the original event to continue. A null one is swallowed, and
    // any other is sent in its place: if the handler turns "a" into "A", the control receives only
    // "A".
    if (key == text.at(0))
        return false;
    if (!key.isNull()) {
        // The replacement is the character the handler chose, not a key it presses again.
        const QScopedValueRollback<bool> replacing(m_replacingKey, true);
        QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(key));
        QApplication::sendEvent(receiver, &replaced);
    }
    return true;
}

vcl::TLabel* FindCaptionLabel(const QWidget* Control) {
    const QWidget* parent = Control ? Control->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    const QRect place = Control->geometry();
    vcl::TLabel* nearest = nullptr;
    for (QObject* child : parent->children()) {
        auto* label = qobject_cast<vcl::TLabel*>(child);
        // A label qualifies when it starts left of the control and their heights overlap or touch.
        // For a control at top 40 with height 20, a label 12 high may have a top from 28 to 59.
        // Hidden labels qualify too.
        if (!label || label->Left() >= place.left() ||
            label->Top() + label->Height() < place.top() ||
            label->Top() >= place.top() + place.height())
            continue;
        // The label with the greatest Left wins: of two at 10 and 60, the one at 60. With equal
        // values the earlier child stays.
        if (!nearest || label->Left() > nearest->Left())
            nearest = label;
    }
    return nearest;
}

// Only numeric types convert; text, dates, booleans and invalid values give 0, so the string
// "12.5" yields 0 and not 12.5. Whole numbers beyond 2^53 are rounded to the nearest double.
double VariantToFloat(const QVariant& Value) {
    // Decimal is a registered custom type without a constant of its own in QMetaType, so it is
    // compared by meta type before the switch.
    if (Value.metaType() == QMetaType::fromType<ado::Decimal>())
        return Value.value<ado::Decimal>().toDouble();
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return Value.isNull() ? 0 : Value.toDouble();
    default:
        return 0;
    }
}

} // namespace dialog
