/*
 * Runs the module's main window: a navigation tree whose entries make list frames, a tool bar that
 * drives the shown frame's actions, and an account-set picker that decides what is listed. Showing
 * the window builds the tree and posts a message; its handler selects the first entry, and that
 * change makes the frame on first use, raises it, binds the tool bar and reads the list.
 * BuildListParam takes the list request from the picker. The edit, delete, review and withdrawal
 * updates share one row walk with the batch query, so a button and its rows follow the same rules.
 */
#include "QzTOVRIN_PLUSFrm.h"

#include "Dllinterface.h"
#include "HostServices.h"
#include "Psadodb.h"
#include "QzTOVRIN_PLUS_Messages.h"
#include "Qzexportutils.h"
#include "TVariantList.h"
#include "controls/TqzComboBook.h"
#include "data/TCustomADODataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "resources/ModuleImages.h"
#include "ui/Messages.h"
#include "ui/Properties.h"
#include "ui/TActionList.h"
#include "ui/TAlign.h"
#include "ui/TApplication.h"
#include "ui/TImageList.h"
#include "ui/TPanel.h"
#include "ui/controls/TLabel.h"
#include "ui/controls/TToolBar.h"
#include "ui/controls/TToolButton.h"

#include <QFont>
#include <QHash>
#include <QScopeGuard>

namespace tovrin {

namespace {

constexpr int kToolImageWidth = 36;
constexpr int kToolImageHeight = 34;
constexpr int kTreeImageSize = 20;
// Pictures of the navigation tree's nodes in ilTreeView.
constexpr int kCategoryImage = 1;
constexpr int kEntryImage = 2;
constexpr int kEntrySelectedImage = 3;

// Null, closed and empty data sets all answer false, so a caller can pass a frame's data set
// without testing it first.
bool isOpenWithRows(const vcl::TDataSet* dataSet) {
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

// May be null while the frame has no data set to show; the callers test it with isOpenWithRows or
// pass it there.
vcl::TDataSet* dataSetOf(const listframe::TBaseListFrame& frame) {
    return frame.dsData->DataSet();
}

/// The list frame that owns `action`; null for an action of no frame.
listframe::TBaseListFrame* frameOf(QObject* action) {
    // The climb starts at the action's parent, so it does not matter how many owners lie between
    // the action and its frame; the nearest frame wins. A null action never enters the loop.
    for (QObject* owner = action ? action->parent() : nullptr; owner; owner = owner->parent())
        if (auto* frame = qobject_cast<listframe::TBaseListFrame*>(owner))
            return frame;
    return nullptr;
}

/// The action `frame` publishes under `name` ("acExcel", "acPrint"); null when it has none.
vcl::TAction* publishedAction(QObject* frame, const char* name) {
    return qobject_cast<vcl::TAction*>(vcl::GetObjectProp(frame, QString::fromLatin1(name)));
}

/// The rights of the rows of one walk: by account set through the picker when the list has
/// one, else the operator's rights on the window; each asked of the host once per walk.
class RowRights {
public:
    // Holds references only, so it must not outlive the picker or the window. It is made anew for
    // each walk, so no right is carried from one walk to the next.
    RowRights(const qz::TqzComboBook& picker, const QWidget& window)
        : m_picker(picker), m_window(window) {}

    int ofBook(int accountSet) {
        const auto known = m_byBook.constFind(accountSet);
        if (known != m_byBook.constEnd())
            return *known;
        // insert answers the new entry, whose value is returned at once. Rows of account sets 5, 5
        // and 7 ask the picker twice. A right of 0 is remembered too, because the lookup goes by
        // key and not by value.
        return *m_byBook.insert(accountSet, m_picker.GetBookGrant(accountSet));
    }
    int ofWindow() {
        // The optional tells "not asked yet" from a grant of 0, which a plain int starting at 0
        // could not do.
        if (!m_windowGrant)
            m_windowGrant = qz::GetFormGrantFunc(&m_window);
        return *m_windowGrant;
    }

private:
    const qz::TqzComboBook& m_picker;
    const QWidget& m_window;
    QHash<int, int> m_byBook;
    std::optional<int> m_windowGrant;
};

/// The row fields the rules read, by their place in a record set; -1 for those it lacks.
struct RuleFields {
    // The positions are looked up once, before the walk, and hold only for a record set with the
    // same field layout.
    explicit RuleFields(const ado::Recordset& rows)
        : book(rows.FieldIndex(QStringLiteral("L_ZTBH"))),
          state(rows.FieldIndex(QStringLiteral("state"))),
          modifier(rows.FieldIndex(QStringLiteral("VC_LLR"))) {}

    /// The facts of the current row; empty when its rights lack `bit`, so that the rest of the
    /// row is read only where it can matter.
    std::optional<RowFacts> factsOf(const ado::Recordset& rows, RowRights& rights, int bit) const {
        RowFacts facts;
        facts.grant = book >= 0 ? rights.ofBook(rows.Value(book).toInt()) : rights.ofWindow();
        // The rights come first because they decide whether the rest is read at all. With a `bit`
        // of 0 no row would ever pass.
        if (!(facts.grant & bit))
            return std::nullopt;
        // Position 0 is a real field, hence >= 0. When the field is missing, the default of
        // RowFacts stays.
        if (state >= 0)
            facts.state = rows.Value(state).toInt();
        if (modifier >= 0)
            facts.modifier = rows.Value(modifier).toString();
        return facts;
    }

    int book;
    int state;
    int modifier;
};

/// The same facts of the data set's current row.
RowFacts currentRowFacts(const vcl::TDataSet& dataSet, RowRights& rights) {
    // Unlike factsOf this does not stop at missing rights: the caller hands the facts to
    // RowQualifies as they are. A missing field again leaves the default of RowFacts.
    RowFacts facts;
    const vcl::TField* book = dataSet.FindField(QStringLiteral("L_ZTBH"));
    facts.grant = book ? rights.ofBook(book->AsInteger()) : rights.ofWindow();
    if (const vcl::TField* state = dataSet.FindField(QStringLiteral("state")))
        facts.state = state->AsInteger();
    if (const vcl::TField* modifier = dataSet.FindField(QStringLiteral("VC_LLR")))
        facts.modifier = modifier->AsString();
    return facts;
}

} // namespace

// --- construction ---

TFrmTOVRIN_PLUS::TFrmTOVRIN_PLUS(QObject* owner) : vcl::TForm(owner) {
    // The components must exist before OnCreate can fire, because FormCreate works on the tool
    // bar, the buttons and the picker. For the same reason AfterConstruction comes last, once
    // every handler is set.
    createComponents();
    OnCreate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::FormShow);
    vcl::OnMessage(this, WM_SELECTFIRSTENTRY, [this](vcl::TMessage&) { WMSelectFirstEntry(); });
    vcl::OnMessage(this, WM_SELECTBOOK, [this](vcl::TMessage& message) {
        WMSelectBook(message.WParam, message.LParam);
    });
    AfterConstruction();
}

TFrmTOVRIN_PLUS::~TFrmTOVRIN_PLUS() {
    // The tree and the frames go after this body; nothing may be activated meanwhile.
    m_destroying = true;
    // The flag makes tvYwlbChange return at once; clearing the event also keeps the tree, which is
    // destroyed later, from calling a form whose own part is already gone.
    tvYwlb->OnChange.clear();
}

void TFrmTOVRIN_PLUS::createComponents() {
    setObjectName(QStringLiteral("FrmTOVRIN_PLUS"));
    SetCaption(QStringLiteral("单位业绩报酬"));
    resize(1104, 529);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);

    // The image list has to be made before createToolBar, which hands it to the tool bar.
    ImageList = new vcl::TImageList(this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ImageList->SetWidth(kToolImageWidth);
    ImageList->SetHeight(kToolImageHeight);
    LoadToolImages(*ImageList);
    createToolBar();
    createBookPanel();
    createNavigation();
    createHintBar();
}

// ToolBar1 must exist, as it owns the button. The button gets no click handler here: its work
// comes with SetAction, in FormCreate for print and export and in bindToolBar for the others.
vcl::TToolButton* TFrmTOVRIN_PLUS::newButton(const char* name, const QString& caption,
                                             int imageIndex) {
    auto* button = new vcl::TToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->SetImageIndex(imageIndex);
    return button;
}

vcl::TToolButton* TFrmTOVRIN_PLUS::newSeparator(const char* name) {
    auto* separator = new vcl::TToolButton(ToolBar1);
    separator->setObjectName(QString::fromLatin1(name));
    separator->SetStyle(vcl::TToolButton::tbsSeparator);
    return separator;
}

void TFrmTOVRIN_PLUS::createToolBar() {
    ToolBar1 = new vcl::TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->SetFlat(true);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(43);
    ToolBar1->SetButtonHeight(54);
    ToolBar1->SetAutoSize(true);
    ToolBar1->SetImages(ImageList);
    ToolBar1->SetEdgeBorders(vcl::TToolBar::ebBottom);
    vcl::SetAlign(ToolBar1, vcl::alTop);

    // The last argument is a picture's place in ImageList, where 0 is a real picture. setUpFrame
    // reads the places of btnUndo, btnExcel and btnPrint back and gives them to the frame's
    // actions, so that button and action use the same picture.
    BtnOpen = newButton("BtnOpen", QStringLiteral("查看"), 17);
    btn1 = newSeparator("btn1");
    btnAdd = newButton("btnAdd", QStringLiteral("新建"), 15);
    btnEdit = newButton("btnEdit", QStringLiteral("编辑"), 8);
    btnDel = newButton("btnDel", QStringLiteral("删除"), 0);
    btn7 = newSeparator("btn7");
    btnVerify = newButton("btnVerify", QStringLiteral("复核"), 1);
    btnUndo = newButton("btnUndo", QStringLiteral("撤回"), 2);
    btn3 = newSeparator("btn3");
    btnRefresh = newButton("btnRefresh", QStringLiteral("刷新"), 20);
    btn4 = newSeparator("btn4");
    btnExcel = newButton("btnExcel", QStringLiteral("导出"), 9);
    btnPrint = newButton("btnPrint", QStringLiteral("打印"), 19);
    btn5 = newSeparator("btn5");
    btnClose = newButton("btnClose", QStringLiteral("关闭"), 3);
}

void TFrmTOVRIN_PLUS::createBookPanel() {
    Panel2 = new vcl::TPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->SetHeight(42);
    vcl::SetAlign(Panel2, vcl::alTop);

    lblZTBH = new vcl::TLabel(Panel2);
    lblZTBH->setObjectName(QStringLiteral("lblZTBH"));
    lblZTBH->SetCaption(QStringLiteral("账套"));
    lblZTBH->move(12, 13);

    cbztbh = new qz::TqzComboBook(Panel2);
    cbztbh->setObjectName(QStringLiteral("cbztbh"));
    cbztbh->setGeometry(44, 10, 209, 21);
    cbztbh->SetBookType(QStringLiteral("用户账套"));
    cbztbh->SetShowAllSelect(true);
    cbztbh->SetMultiSelect(false);
    cbztbh->SetShowEditButton(true);
    cbztbh->SetEntryID(0);
}

void TFrmTOVRIN_PLUS::createNavigation() {
    Panel1 = new vcl::TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetWidth(169);
    Panel1->SetCaption(QStringLiteral("导航栏"));
    vcl::SetAlign(Panel1, vcl::alLeft);

    Panel3 = new vcl::TPanel(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    vcl::SetAlign(Panel3, vcl::alTop);
    Label1 = new vcl::TLabel(Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("【单位业绩报酬列表】"));
    Label1->move(8, 8);

    ilTreeView = new vcl::TImageList(this);
    ilTreeView->setObjectName(QStringLiteral("ilTreeView"));
    ilTreeView->SetWidth(kTreeImageSize);
    ilTreeView->SetHeight(kTreeImageSize);
    LoadNavigationImages(*ilTreeView);

    tvYwlb = new vcl::TTreeView(Panel1);
    tvYwlb->setObjectName(QStringLiteral("tvYwlb"));
    tvYwlb->SetImages(ilTreeView);
    tvYwlb->SetIndent(23);
    tvYwlb->SetReadOnly(true);
    tvYwlb->SetShowRoot(false);
    // OnChanging may refuse a node; OnChange then does the work for the node that was accepted.
    tvYwlb->OnChange = vcl::TTreeView::TTVChangedEvent(this, &TFrmTOVRIN_PLUS::tvYwlbChange);
    tvYwlb->OnChanging = vcl::TTreeView::TTVChangingEvent(this, &TFrmTOVRIN_PLUS::tvYwlbChanging);
    tvYwlb->OnCollapsing =
        vcl::TTreeView::TTVCollapsingEvent(this, &TFrmTOVRIN_PLUS::tvYwlbCollapsing);
    vcl::SetAlign(tvYwlb, vcl::alClient);
}

vcl::TLabel* TFrmTOVRIN_PLUS::newHintLabel(const char* name, const QString& caption) {
    auto* label = new vcl::TLabel(tbHint);
    label->setObjectName(QString::fromLatin1(name));
    label->SetCaption(caption);
    return label;
}

void TFrmTOVRIN_PLUS::createHintBar() {
    tbHint = new vcl::TToolBar(this);
    tbHint->setObjectName(QStringLiteral("tbHint"));
    tbHint->SetHeight(18);
    tbHint->SetEdgeBorders(0);
    vcl::SetAlign(tbHint, vcl::alBottom);

    // Swatches are fixed-size labels filled with the colour they stand for; spacers are
    // empty labels that keep the legend's parts apart.
    const auto swatch = [this](const char* name, vcl::TColor color) {
        vcl::TLabel* label = newHintLabel(name, QString());
        // Automatic sizing goes off first: the caption is empty, so a label fitted to its text
        // would not keep the 12 x 12 size set next.
        label->SetAutoSize(false);
        label->resize(12, 12);
        label->SetColor(color);
        return label;
    };
    const auto spacer = [this](const char* name) {
        vcl::TLabel* label = newHintLabel(name, QString());
        label->SetAutoSize(false);
        label->resize(24, 12);
        label->SetTransparent(true);
        return label;
    };
    lbl1 = swatch("lbl1", vcl::clRed);
    lbl2 = newHintLabel("lbl2", QStringLiteral(" 未复核"));
    lbl3 = spacer("lbl3");
    lbl4 = swatch("lbl4", vcl::clBlack);
    lbl5 = newHintLabel("lbl5", QStringLiteral(" 已复核"));
    lbl6 = spacer("lbl6");
    lbl7 = newHintLabel("lbl7", QStringLiteral("注意：当前操作员修改的部分不能复核"));
}

// --- creation and showing ---

void TFrmTOVRIN_PLUS::FormCreate(QObject*) {
    FReviewMode = kReviewModeOff;
    // The module as built keeps review off; the host's review setting is what turns it on.
    if (const auto& hostReviewMode = qz::InstalledHostServices().reviewMode)
        FReviewMode = hostReviewMode(QStringLiteral("TOVRIN_PLUS"));
    UpdateVerifyControls();

    alOutput = new vcl::TActionList(this);
    alOutput->setObjectName(QStringLiteral("alOutput"));
    actReportPrint = new qz::TRepPrintAction(this);
    actReportPrint->setObjectName(QStringLiteral("actReportPrint"));
    actReportPrint->SetActionList(alOutput);
    actReportPrint->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actReportPrint->SetCaption(QStringLiteral("打印"));
    actReportPrint->SetHint(QStringLiteral("打印|打印预览"));
    actReportPrint->SetImageIndex(19);
    actReportPrint->SetPreview(true);
    // This is the window's own print action; bindToolBar puts the frame's acPrint in its place
    // when the frame publishes one. The export button below works the same way with acExcel.
    btnPrint->SetAction(actReportPrint);
    actExportExcel = new qz::TRepExportExcel(this);
    actExportExcel->setObjectName(QStringLiteral("actExportExcel"));
    actExportExcel->SetActionList(alOutput);
    actExportExcel->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actExportExcel->SetCaption(QStringLiteral("导出"));
    actExportExcel->SetHint(QStringLiteral("导出|导出到Excel文件"));
    actExportExcel->SetImageIndex(9);
    actExportExcel->SetShowTitle(true);
    actExportExcel->SetAskFileName(true);
    btnExcel->SetAction(actExportExcel);

    // The picker starts on "<全部>" (every account set the operator may see), so that the
    // first show lists rows without the operator choosing first.
    if (cbztbh->ShowAllSelect() && cbztbh->EntryCount() > 0)
        cbztbh->SetValueText(cbztbh->EntryCode(0));
    // Attached only after the starting value is written, so that writing it does not count as the
    // operator's change. The first list is read by tvYwlbChange instead.
    cbztbh->OnChange = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::cbztbhChange);
}

void TFrmTOVRIN_PLUS::UpdateVerifyControls() {
    // The buttons are laid out first, because the next line reads the height that results. A tool
    // bar 58 high gives a heading panel of 56.
    ToolBar1->Arrange();
    Panel3->SetHeight(ToolBar1->Height() - 2);
    const bool reviewOn = IsVerifyEnabled();
    btnVerify->SetVisible(reviewOn);
    btnUndo->SetVisible(reviewOn);
    tbHint->SetVisible(reviewOn);
    // btn7 and btn3 enclose the two review buttons; with those hidden, two separators would stand
    // side by side, so btn7 goes with them.
    btn7->SetVisible(reviewOn);
    // There is no hiding branch because the label sits in tbHint, which is hidden as a whole when
    // review is off.
    if (reviewOn)
        lbl7->SetVisible(true);
}

void TFrmTOVRIN_PLUS::FormShow(QObject*) {
    // The navigation panel stays out of sight, but the tree still drives the window: its selection
    // decides which frame is made, shown and bound.
    Panel1->SetVisible(false);
    BuildNavigation();
    // Posted and not called, so that the entry is selected from the message loop, after this
    // handler has returned.
    vcl::PostMessage(this, WM_SELECTFIRSTENTRY);
}

// Setting the selection is what starts the list, through tvYwlbChanging and tvYwlbChange. The
// focus is set after it because raising the frame there takes the focus; in the other order the
// picker would lose it again.
void TFrmTOVRIN_PLUS::WMSelectFirstEntry() {
    if (FFirstEntry)
        tvYwlb->SetSelected(FFirstEntry);
    // The account set is what an operator chooses first; Tab goes on to the list.
    if (cbztbh->isVisible() && cbztbh->isEnabled())
        cbztbh->setFocus(Qt::OtherFocusReason);
}

void TFrmTOVRIN_PLUS::WMSelectBook(qintptr wParam, qintptr lParam) {
    // A message with another tag is ignored. The account set arrives as a number and is written as
    // its decimal text, so an lParam of 12 selects "12".
    if (wParam == kSelectBookTag)
        cbztbh->SetValueText(QString::number(lParam));
}

// --- navigation ---

void TFrmTOVRIN_PLUS::BuildNavigation() {
    // Carries this build's first entry past the end of the block. FFirstEntry is written once more
    // after EndUpdate, so it ends as this entry whatever the tree's events did meanwhile.
    TYwlbNode* firstAdded = nullptr;
    {
        vcl::TTreeNodes& nodes = *tvYwlb->Items();
        nodes.BeginUpdate();
        // The guard ends the update on every way out of the block, an exception included;
        // otherwise the tree would stay in its updating state.
        const auto endUpdate = qScopeGuard([&nodes] { nodes.EndUpdate(); });
        nodes.Clear();
        // The nodes are gone; a first entry of an earlier build must not outlive them.
        FFirstEntry = nullptr;
        // The empty path puts the entry at the top level. The 1 is kept in the node and passed to
        // the creator when the entry is first selected.
        AddNavEntry(QString(), QStringLiteral("单位业绩报酬"), 1, &SHOW_TOVRIN_PLUS_LIST);
        firstAdded = FFirstEntry;
        tvYwlb->FullExpand();
        if (nodes.GetFirstNode())
            tvYwlb->SetTopItem(nodes.GetFirstNode());
    }
    FFirstEntry = firstAdded;
}

void TFrmTOVRIN_PLUS::AddNavEntry(const QString& path, const QString& caption, int value,
                                  ShowTovrinPlusListProc creator) {
    // Tested before any category is made, so that an entry without a creator leaves no empty
    // categories behind.
    if (!creator)
        return;
    TYwlbNode* parent = nullptr;
    const QString trimmed = path.trimmed();
    // For "A|B" the parent starts null, so A is sought in the whole tree; B is then sought among
    // A's direct children only, and the entry goes under B. An empty path leaves the parent null.
    if (!trimmed.isEmpty())
        for (const QString& part : trimmed.split(u'|'))
            parent = FindOrAddCategory(part, parent);
    // The tree takes ownership of the node when it is added; `entry` is then only a pointer into
    // the tree and is invalid once the nodes are cleared.
    auto node = std::make_unique<TYwlbNode>();
    node->EntryValue = value;
    node->FrameCreator = creator;
    // A node shows its pictures once it is in the tree.
    auto* entry =
        static_cast<TYwlbNode*>(tvYwlb->Items()->AddNode(std::move(node), parent, caption));
    entry->SetImageIndex(kEntryImage);
    entry->SetSelectedIndex(kEntrySelectedImage);
    if (!FFirstEntry)
        FFirstEntry = entry;
}

namespace {

/// The last node among `nodes` (walked from the last to the first, each with its children
/// before it when `deep`) whose text is `text`.
vcl::TTreeNode* findLast(const QList<vcl::TTreeNode*>& nodes, const QString& text, bool deep) {
    // Children are searched before their own node. For top-level nodes X and P, where P has a
    // child X, a deep search for X answers P's child: P is the last node, and its children come
    // first. Texts must match exactly, case included.
    for (auto node = nodes.crbegin(); node != nodes.crend(); ++node) {
        if (deep) {
            QList<vcl::TTreeNode*> children;
            for (int i = 0; i < (*node)->Count(); ++i)
                children.append((*node)->Item(i));
            if (vcl::TTreeNode* found = findLast(children, text, true))
                return found;
        }
        if ((*node)->Text() == text)
            return *node;
    }
    return nullptr;
}

} // namespace

TYwlbNode* TFrmTOVRIN_PLUS::FindOrAddCategory(const QString& text, TYwlbNode* parent) {
    QList<vcl::TTreeNode*> candidates;
    if (parent) {
        for (int i = 0; i < parent->Count(); ++i)
            candidates.append(parent->Item(i));
    } else {
        for (int i = 0; i < tvYwlb->topLevelItemCount(); ++i)
            candidates.append(tvYwlb->Items()->NodeOf(tvYwlb->topLevelItem(i)));
    }
    // Without a parent the search goes through all levels, so the first part of a path may match a
    // node deep in the tree; with one it stays among the direct children. The match may be an
    // entry as well as a category.
    if (vcl::TTreeNode* found = findLast(candidates, text, !parent))
        return static_cast<TYwlbNode*>(found);
    // The new node has neither a creator nor a frame, which is how tvYwlbChanging knows a category
    // and refuses to select it.
    auto* category = static_cast<TYwlbNode*>(
        tvYwlb->Items()->AddNode(std::make_unique<TYwlbNode>(), parent, text));
    category->SetImageIndex(kCategoryImage);
    category->SetSelectedIndex(kCategoryImage);
    return category;
}

TYwlbNode* TFrmTOVRIN_PLUS::SelectedEntry() const {
    // The cast relies on AddNavEntry and FindOrAddCategory, which put only TYwlbNode objects in
    // the tree; code that adds nodes in another way must do the same. Without a selection the
    // answer is null.
    return static_cast<TYwlbNode*>(tvYwlb->Selected());
}

listframe::TBaseListFrame* TFrmTOVRIN_PLUS::selectedFrame() const {
    const TYwlbNode* node = SelectedEntry();
    // An entry whose frame has not been made yet answers null, just as no selection does.
    return node ? node->EntryFrame.data() : nullptr;
}

// --- tree handlers ---

void TFrmTOVRIN_PLUS::tvYwlbCollapsing(QObject*, vcl::TTreeNode*, bool& allowCollapse) {
    // Every collapse is refused, so the branches BuildNavigation expanded stay open.
    allowCollapse = false;
}

void TFrmTOVRIN_PLUS::tvYwlbChanging(QObject*, vcl::TTreeNode* node, bool& allowChange) {
    const auto* entry = static_cast<const TYwlbNode*>(node);
    allowChange = entry && (entry->FrameCreator || entry->EntryFrame);
}

void TFrmTOVRIN_PLUS::tvYwlbChange(QObject*, vcl::TTreeNode* node) {
    if (m_destroying || !node)
        return;
    auto* entry = static_cast<TYwlbNode*>(node);
    if (!entry->EntryFrame && entry->FrameCreator) {
        // The last argument becomes the void pointer that BuildListParam casts back to
        // TFrmTOVRIN_PLUS, so it must be passed as exactly this type and not as a base class
        // pointer.
        QWidget* made = entry->FrameCreator(this, entry->EntryValue, &BuildListParam, this);
        entry->EntryFrame = qobject_cast<listframe::TBaseListFrame*>(made);
        if (entry->EntryFrame)
            setUpFrame(*entry->EntryFrame);
    }
    vcl::Application()->ProcessMessages();
    if (m_destroying || !entry->EntryFrame)
        return;
    entry->EntryFrame->SetZOrder(true);
    // The list names the common base type because the two actions are of different classes, from
    // which `auto` could deduce no element type.
    for (qz::TRepExportAction* output :
         std::initializer_list<qz::TRepExportAction*>{actReportPrint, actExportExcel}) {
        output->SetSource(entry->EntryFrame->DBGridEh1);
        output->SetTitle(entry->Text());
    }
    bindToolBar(*entry->EntryFrame);
    // Runs on every selection and not only the first: cbztbhChange refreshes just the selected
    // frame, so a frame chosen again later may still show the rows of an earlier account set.
    entry->EntryFrame->RefreshList();
}

// Called once for each frame, right after it is made. The OnUpdate handlers assigned here take the
// place of those the frame gave its actions, so that the window's row rules decide what is
// enabled.
void TFrmTOVRIN_PLUS::setUpFrame(listframe::TBaseListFrame& frame) {
    frame.acOpen->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateOpenAction);
    frame.acAdd->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateAddAction);
    frame.acEdit->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateEditAction);
    frame.acDel->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateDelAction);
    frame.SetSortEnabled(true);
    // Must precede SetVerifyModes, because the frame accepts modes only while review is on. The
    // frame is then asked for the result, as it keeps review off while its set of modes is empty.
    frame.SetVerifyEnabled(IsVerifyEnabled());
    frame.MultiSelectAction = listframe::TMultiSelectAction(this, &TFrmTOVRIN_PLUS::GetActionRows);
    if (frame.VerifyEnabled()) {
        // Only withdrawal is offered as a reverse action; the frame's default is un-review.
        frame.SetVerifyModes(listframe::vmUndo);
        frame.acVerify->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateVerifyAction);
        frame.acUndo->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateUndoAction);
        frame.acUndo->SetImageIndex(btnUndo->ImageIndex());
    }
    if (vcl::TAction* excel = publishedAction(&frame, "acExcel")) {
        excel->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateOutputAction);
        excel->SetImageIndex(btnExcel->ImageIndex());
    }
    if (vcl::TAction* print = publishedAction(&frame, "acPrint")) {
        print->OnUpdate = vcl::TNotifyEvent(this, &TFrmTOVRIN_PLUS::UpdateOutputAction);
        print->SetImageIndex(btnPrint->ImageIndex());
    }
}

void TFrmTOVRIN_PLUS::bindToolBar(listframe::TBaseListFrame& frame) {
    BtnOpen->SetAction(frame.acOpen);
    btnAdd->SetAction(frame.acAdd);
    btnEdit->SetAction(frame.acEdit);
    btnDel->SetAction(frame.acDel);
    btnRefresh->SetAction(frame.acRefresh);
    btnClose->SetAction(frame.acClose);
    if (frame.VerifyEnabled()) {
        btnVerify->SetAction(frame.acVerify);
        btnUndo->SetAction(frame.acUndo);
    } else {
        btnVerify->SetVisible(false);
        btnUndo->SetVisible(false);
    }
    if (vcl::TAction* excel = publishedAction(&frame, "acExcel"))
        btnExcel->SetAction(excel);
    if (vcl::TAction* print = publishedAction(&frame, "acPrint"))
        btnPrint->SetAction(print);
}

// --- the picker and the list parameters ---

void TFrmTOVRIN_PLUS::cbztbhChange(QObject*) {
    // The new account set is not passed along: BuildListParam reads it from the picker when the
    // list request is built. Before any frame is made there is nothing to refresh.
    if (listframe::TBaseListFrame* frame = selectedFrame())
        frame->RefreshList();
}

void TFrmTOVRIN_PLUS::ParamEdtChange(QObject* sender) {
    cbztbhChange(sender);
}

bool TFrmTOVRIN_PLUS::BuildListParam(void* context, QString& params) {
    const auto* window = static_cast<const TFrmTOVRIN_PLUS*>(context);
    const QString books = window->cbztbh->ValueText();
    if (books.isEmpty())
        return false;
    // The result goes into its own variable, so `params` still holds the caller's text when false
    // is answered.
    const QString document = ListParams(params, books, window->IsVerifyEnabled());
    // A document that does not parse is not made into a list request.
    if (document.isEmpty())
        return false;
    params = document;
    return true;
}

// --- action rules ---

void TFrmTOVRIN_PLUS::forEachActionRow(listframe::TBaseListFrame& frame, RowAction act,
                                       const std::function<bool(const QVariant& key)>& visit) {
    // This and the following tests end the walk without a visit, which leaves an update handler's
    // action disabled and GetActionRows' answer Null.
    if (act == RowAction::Other || selectedFrame() != &frame)
        return;
    const bool reviewOn = frame.VerifyEnabled();
    if (!reviewOn && (act == RowAction::Undo || act == RowAction::Verify))
        return;
    vcl::TDataSet* dataSet = dataSetOf(frame);
    // Under multi-selection an empty selection means no rows; the current row does not stand in
    // for it.
    if (!isOpenWithRows(dataSet) || (frame.MultiSelect() && frame.SelectionCount() == 0))
        return;
    // Made a text because the row's modifier is read as a text too.
    const QString operatorId = QString::number(qz::CurrentUserID());
    RowRights rights(*cbztbh, *this);

    if (!frame.MultiSelect()) {
        // The current row is judged from the data set itself. The visitor's answer is not needed,
        // as there is no second row to stop before.
        if (RowQualifies(act, reviewOn, currentRowFacts(*dataSet, rights), operatorId))
            visit(frame.GetCurrentNodeID());
        return;
    }

    // The selected rows are looked up in a read-only copy of the list, which shares the
    // list's rows and its key index, so a walk costs the size of the selection.
    const auto* adoDataSet = qobject_cast<const vcl::TCustomADODataSet*>(dataSet);
    const ado::RecordsetPtr rows = adoDataSet ? adoDataSet->Recordset() : nullptr;
    // A data set that is not an ADO one has no record set to copy, so under multi-selection no row
    // qualifies.
    if (!rows)
        return;
    QString indexFields = frame.LookField();
    // Turns "L_ZTBH;L_ID" into "L_ZTBH,L_ID". The order of the fields must stay, because a
    // selected key holds its values in LookField order.
    indexFields.replace(u';', u',').replace(u'|', u',');
    qz::TpsADOData copy;
    copy.SetIndexFields(indexFields);
    // A clone has a cursor of its own, so the searches below do not move the current row of the
    // list on screen.
    copy.SetRecordset(rows->Clone(ado::adLockReadOnly));
    const RuleFields fields(*copy.Recordset());
    const int bit = RequiredBit(act);
    const qz::TVariantList& selection = *frame.Selection();
    for (int i = 0; i < selection.Count(); ++i) {
        const QVariant key = selection.Get(i);
        // A selected row that is no longer in the list is passed over and the walk goes on.
        if (!copy.Locate(key, qz::TpsADOData::kExactSearch))
            continue;
        const std::optional<RowFacts> facts = fields.factsOf(*copy.Recordset(), rights, bit);
        // The visitor runs only for a row that has the right and meets the rule; when it answers
        // false, the walk ends there.
        if (facts && RowQualifies(act, reviewOn, *facts, operatorId) && !visit(key))
            return;
    }
}

void TFrmTOVRIN_PLUS::GetActionRows(listframe::TBaseListFrame* sender, QVariant& selects,
                                    const QString& act) {
    selects = QVariant();
    if (!sender)
        return;
    QVariantList answer;
    int count = 0;
    forEachActionRow(*sender, RowActionOf(act), [&](const QVariant& key) {
        // Sized at the first match for the largest possible answer, a count followed by the keys.
        // With three rows selected and two qualifying it is [2, key, key, Null], so a reader must
        // go by element 0 and not by the length.
        if (answer.isEmpty())
            answer.resize(sender->MultiSelect() ? sender->SelectionCount() + 1 : 2);
        // The count is raised before it is used as the place, so keys start at 1 and place 0 stays
        // free for the count.
        answer[++count] = key;
        return true;
    });
    if (count > 0) {
        answer[0] = count;
        selects = answer;
    }
}

bool TFrmTOVRIN_PLUS::isSelectedFramesAction(QObject* sender) const {
    listframe::TBaseListFrame* frame = frameOf(sender);
    return frame && frame == selectedFrame();
}

bool TFrmTOVRIN_PLUS::anyRowQualifies(QObject* sender, RowAction act) {
    listframe::TBaseListFrame* frame = frameOf(sender);
    if (!frame)
        return false;
    bool found = false;
    // One qualifying row is enough, so the visitor stops the walk at the first and spares the
    // search for the others.
    forEachActionRow(*frame, act, [&found](const QVariant&) {
        found = true;
        return false;
    });
    return found;
}

void TFrmTOVRIN_PLUS::UpdateOpenAction(QObject* sender) {
    auto* action = qobject_cast<vcl::TAction*>(sender);
    if (!action)
        return;
    const listframe::TBaseListFrame* frame = frameOf(action);
    // The order matters: isSelectedFramesAction is false for an action without a frame, so `frame`
    // is followed only when it is not null. Opening needs no right here, only a single row to
    // open.
    action->SetEnabled(isSelectedFramesAction(action) && isOpenWithRows(dataSetOf(*frame)) &&
                       (!frame->MultiSelect() || frame->SelectionCount() == 1));
}

void TFrmTOVRIN_PLUS::UpdateAddAction(QObject* sender) {
    // Adding concerns no existing row, so there is no walk; the right to edit is taken from the
    // account set chosen in the picker.
    if (auto* action = qobject_cast<vcl::TAction*>(sender))
        action->SetEnabled(isSelectedFramesAction(action) && (cbztbh->SelectedGrant() & rbEdit));
}

void TFrmTOVRIN_PLUS::UpdateEditAction(QObject* sender) {
    auto* action = qobject_cast<vcl::TAction*>(sender);
    if (!action)
        return;
    // Edit concerns exactly one record: under multi-selection exactly one selected row, and
    // then the walk finds at most that one.
    const listframe::TBaseListFrame* frame = frameOf(action);
    const bool oneRow = frame && (!frame->MultiSelect() || frame->SelectionCount() == 1);
    action->SetEnabled(oneRow && anyRowQualifies(action, RowAction::Edit));
}

void TFrmTOVRIN_PLUS::UpdateDelAction(QObject* sender) {
    // One qualifying row among those selected enables the action. GetActionRows applies the same
    // rule and lists only the rows that meet it. Review and withdrawal below work alike.
    if (auto* action = qobject_cast<vcl::TAction*>(sender))
        action->SetEnabled(anyRowQualifies(action, RowAction::Delete));
}

void TFrmTOVRIN_PLUS::UpdateUndoAction(QObject* sender) {
    if (auto* action = qobject_cast<vcl::TAction*>(sender))
        action->SetEnabled(anyRowQualifies(action, RowAction::Undo));
}

void TFrmTOVRIN_PLUS::UpdateVerifyAction(QObject* sender) {
    if (auto* action = qobject_cast<vcl::TAction*>(sender))
        action->SetEnabled(anyRowQualifies(action, RowAction::Verify));
}

void TFrmTOVRIN_PLUS::UpdateOutputAction(QObject* sender) {
    auto* action = qobject_cast<vcl::TAction*>(sender);
    if (!action)
        return;
    const listframe::TBaseListFrame* frame = selectedFrame();
    // Output needs rows but no right on them. An action without an execute handler stays disabled,
    // as it would do nothing.
    action->SetEnabled(frame && isOpenWithRows(dataSetOf(*frame)) &&
                       static_cast<bool>(action->OnExecute));
}

} // namespace tovrin
