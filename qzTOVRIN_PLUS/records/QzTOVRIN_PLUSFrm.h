#pragma once
// TFrmTOVRIN_PLUS: the module's main window, which the host shows as a child window of its
// main form. A tool bar, the account-set picker, a navigation tree whose entries each own a
// record list frame, and a legend of the review colours. The window decides what its frames
// list (BuildListParam, from the picker), binds the tool bar to the selected entry's frame and
// supplies the rules that say which rows each action may touch (GetActionRows and the update
// rules of the frame's actions).
//
// It tells the record editor, through the published IsVerifyEnabled, whether review is on: the
// review mode is 3 ("off") when the window is made, unless the host's review setting says
// otherwise (read once, at creation).
//
// Messages: 1123 (posted to itself after the first show) selects the first navigation entry
// and puts the keyboard on the account-set picker; 1594 with WParam 9999 selects the account
// set LParam in the picker.

#include "IModuleWindow.h"
#include "QzTOVRIN_PLUS_Rules.h"
#include "Qzexportutils.h"
#include "listframe/Base_ListFrame.h"
#include "module/qzTOVRIN_PLUS.h"
#include "ui/TForm.h"
#include "ui/controls/TTreeView.h"

#include <QPointer>
#include <functional>

namespace qz {
class TqzComboBook;
class TRepExportExcel;
class TRepPrintAction;
} // namespace qz

namespace vcl {
class TAction;
class TActionList;
class TImageList;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;
} // namespace vcl

namespace tovrin {

/// A node of the navigation tree: an entry that makes its list frame on first selection, or a
/// category (no FrameCreator) that only groups entries.
class TYwlbNode : public vcl::TTreeNode {
public:
    TYwlbNode() = default;

    /// Handed to FrameCreator as its second argument.
    int EntryValue = 0;
    /// Makes the entry's list frame; null for categories.
    ShowTovrinPlusListProc FrameCreator = nullptr;
    /// The frame made for the entry; null until it is first selected, kept afterwards.
    QPointer<listframe::TBaseListFrame> EntryFrame;
};

class TFrmTOVRIN_PLUS : public vcl::TForm, public qz::IModuleWindow {
    Q_OBJECT
    Q_INTERFACES(qz::IModuleWindow)
    Q_PROPERTY(bool IsVerifyEnabled READ IsVerifyEnabled)
public:
    /// The review mode that means "off".
    static constexpr int kReviewModeOff = 3;
    /// Posted to itself after a show: select the first navigation entry.
    static constexpr unsigned WM_SELECTFIRSTENTRY = 1123;
    /// Select an account set: WParam kSelectBookTag, LParam the account-set number.
    static constexpr unsigned WM_SELECTBOOK = 1594;
    static constexpr int kSelectBookTag = 9999;

    /// A hidden window owned by `owner`.
    explicit TFrmTOVRIN_PLUS(QObject* owner = nullptr);
    ~TFrmTOVRIN_PLUS() override;

    /// True exactly when the review mode is not "off".
    bool IsVerifyEnabled() const { return FReviewMode != kReviewModeOff; }

    // --- IModuleWindow ---

    /// Answers 0: the window has no state flags for the host.
    int ModuleWindowFlags() override { return 0; }
    void RebuildNavigation() override { BuildNavigation(); }

    // --- components ---

    vcl::TImageList* ImageList;
    vcl::TToolBar* ToolBar1;
    vcl::TToolButton* BtnOpen;
    vcl::TToolButton* btn1;
    vcl::TToolButton* btnAdd;
    vcl::TToolButton* btnEdit;
    vcl::TToolButton* btnDel;
    vcl::TToolButton* btn7;
    vcl::TToolButton* btnVerify;
    vcl::TToolButton* btnUndo;
    vcl::TToolButton* btn3;
    vcl::TToolButton* btnRefresh;
    vcl::TToolButton* btn4;
    vcl::TToolButton* btnExcel;
    vcl::TToolButton* btnPrint;
    vcl::TToolButton* btn5;
    vcl::TToolButton* btnClose;
    vcl::TPanel* Panel2;
    vcl::TLabel* lblZTBH;
    qz::TqzComboBook* cbztbh;
    vcl::TPanel* Panel1;
    vcl::TPanel* Panel3;
    vcl::TLabel* Label1;
    vcl::TImageList* ilTreeView;
    vcl::TTreeView* tvYwlb;
    vcl::TToolBar* tbHint;
    vcl::TLabel* lbl1;
    vcl::TLabel* lbl2;
    vcl::TLabel* lbl3;
    vcl::TLabel* lbl4;
    vcl::TLabel* lbl5;
    vcl::TLabel* lbl6;
    vcl::TLabel* lbl7;
    /// The tool bar's print (with preview, Ctrl+P) and export (title row, file name asked,
    /// Ctrl+E) actions, for entries whose frame has none of its own; their source is the
    /// selected entry's grid. They sit in alOutput, so that the window resolves their keys
    /// (a frame's own export, its list being in front, wins Ctrl+E).
    vcl::TActionList* alOutput = nullptr;
    qz::TRepPrintAction* actReportPrint = nullptr;
    qz::TRepExportExcel* actExportExcel = nullptr;

    /// The first entry the last BuildNavigation added; null before.
    TYwlbNode* FirstEntry() const { return FFirstEntry; }
    /// The selected navigation node; null when none is selected.
    TYwlbNode* SelectedEntry() const;

    // --- navigation ---

    /// Builds the tree again: this module's one entry "单位业绩报酬".
    void BuildNavigation();
    /// Adds an entry under the categories of `path` (parts separated by "|"; empty: at the
    /// top); nothing without a creator.
    void AddNavEntry(const QString& path, const QString& caption, int value,
                     ShowTovrinPlusListProc creator);
    /// The category node `text` under `parent` (null: anywhere in the tree), found from the
    /// last node to the first, or a new one as the parent's last child.
    TYwlbNode* FindOrAddCategory(const QString& text, TYwlbNode* parent);

    // --- handlers ---

    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void tvYwlbChange(QObject* sender, vcl::TTreeNode* node);
    void tvYwlbChanging(QObject* sender, vcl::TTreeNode* node, bool& allowChange);
    void tvYwlbCollapsing(QObject* sender, vcl::TTreeNode* node, bool& allowCollapse);
    void cbztbhChange(QObject* sender);
    /// The same as cbztbhChange, for parameter controls a descendant may bind to it.
    void ParamEdtChange(QObject* sender);

    /// The list parameter document for a frame (a TParamProc; `context` is the window):
    /// declines while the picker has no value, else sets FundID and Verify on `params` (or on
    /// "<param/>" when it is empty).
    static bool BuildListParam(void* context, QString& params);

    // --- action rules ---

    /// The frame's MultiSelectAction: which rows of `sender` the action `act` ("edit",
    /// "delete", "undo", "verify") may touch, by rights, review state and modifier. Null, or
    /// a list of the count n followed by the n keys in selection order (under multi-selection
    /// as long as the selection plus one, the rest empty).
    void GetActionRows(listframe::TBaseListFrame* sender, QVariant& selects, const QString& act);
    void UpdateOpenAction(QObject* sender);
    void UpdateAddAction(QObject* sender);
    void UpdateEditAction(QObject* sender);
    void UpdateDelAction(QObject* sender);
    void UpdateUndoAction(QObject* sender);
    void UpdateVerifyAction(QObject* sender);
    void UpdateOutputAction(QObject* sender);

private:
    void createComponents();
    void createToolBar();
    void createBookPanel();
    void createNavigation();
    void createHintBar();
    vcl::TToolButton* newButton(const char* name, const QString& caption, int imageIndex);
    vcl::TToolButton* newSeparator(const char* name);
    vcl::TLabel* newHintLabel(const char* name, const QString& caption);
    void UpdateVerifyControls();
    void WMSelectFirstEntry();
    void WMSelectBook(qintptr wParam, qintptr lParam);
    void setUpFrame(listframe::TBaseListFrame& frame);
    void bindToolBar(listframe::TBaseListFrame& frame);
    /// The frame of the selected entry; null when none is selected or it has none.
    listframe::TBaseListFrame* selectedFrame() const;
    /// Whether the action's own frame is the selected entry's frame.
    bool isSelectedFramesAction(QObject* sender) const;
    /// Whether any row of the action's frame qualifies for `act`, as GetActionRows answers
    /// it, without collecting the rows.
    bool anyRowQualifies(QObject* sender, RowAction act);
    /// Walks the rows of `frame` that qualify for `act` (the current row, or the selected rows
    /// in selection order), handing each key to `visit` until it answers false.
    void forEachActionRow(listframe::TBaseListFrame& frame, RowAction act,
                          const std::function<bool(const QVariant& key)>& visit);

    int FReviewMode = kReviewModeOff;
    TYwlbNode* FFirstEntry = nullptr;
    bool m_destroying = false;
};

} // namespace tovrin
