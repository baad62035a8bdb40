/*
 * Combo boxes that pair each caption with a code and search a data set as the user types. The
 * first class keeps FCodes parallel to the captions and turns a selection into a value and back;
 * the second fills both lists from m_dataSet. A typed key changes the edit text, then typed()
 * queries or filters the rows, LoadItems() refills the lists and showSearchResult() opens the list
 * and puts text and caret back. The flags FSettingValue, FValuesChanging, m_typing and m_selecting
 * keep the changes made along the way from being taken for new user input.
 */
#include "qzComboBoxValueEn.h"

#include "data/TCustomADODataSet.h"
#include "data/TField.h"
#include "ui/ExceptionBarrier.h"
#include "ui/TStrings.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace controls {

namespace {

constexpr int kDropDownCount = 16;
/// Room beside the caption's text in a widened list.
constexpr int kAutoWidthMargin = 10;

/// Holds back the change notification of a string list for a scope.
class StringsUpdate {
public:
    // Begin and end are paired by scope, so an exception while the list is being filled cannot
    // leave its notifications held back.
    explicit StringsUpdate(vcl::TStrings* strings) : m_strings(strings) {
        m_strings->BeginUpdate();
    }
    ~StringsUpdate() { m_strings->EndUpdate(); }
    StringsUpdate(const StringsUpdate&) = delete;
    StringsUpdate& operator=(const StringsUpdate&) = delete;

private:
    vcl::TStrings* m_strings;
};

/// The filter that looks for `text`, taken literally, inside each of `fields`.
QString likeFilter(const QStringList& fields, const QString& text) {
    // An empty text gives an empty filter, not one that matches '%%'.
    if (text.isEmpty())
        return QString();
    QString quoted = text;
    // A quote inside the text would end the literal early, so O'Neil goes in as O''Neil. For the
    // fields name and code and the text ab the result is (name like '%ab%') or (code like '%ab%').
    quoted.replace(u'\'', QStringLiteral("''"));
    QString filter;
    for (const QString& field : fields) {
        if (field.isEmpty())
            continue;
        const QString term =
            u'(' + field + QStringLiteral(" like '%") + quoted + QStringLiteral("%')");
        filter += filter.isEmpty() ? term : QStringLiteral(" or ") + term;
    }
    return filter;
}

/// The length of the whole character that ends at `position` in `text`: 2 for a surrogate
/// pair, 1 otherwise, 0 at the start.
int characterBefore(const QString& text, int position) {
    if (position <= 0)
        return 0;
    // Half a surrogate pair is no valid character, so both units count as one step.
    if (position >= 2 && text.at(position - 1).isLowSurrogate() &&
        text.at(position - 2).isHighSurrogate())
        return 2;
    return 1;
}

bool isPaste(const QKeyEvent* event) {
    return event->matches(QKeySequence::Paste);
}

bool isCut(const QKeyEvent* event) {
    return event->matches(QKeySequence::Cut);
}

} // namespace

// ---- TqzComboBoxValueW ----------------------------------------------------------------------

TqzComboBoxValueW::TqzComboBoxValueW(QWidget* parent)
    : vcl::TCustomComboBox(parent), FCodes(new vcl::TStrings(this)) {
    // A change of the codes can alter which entry the current value belongs to, so ValuesChanged()
    // applies the value again.
    connect(FCodes, &vcl::TStrings::changed, this,
            vcl::GuardedSlot(this, [this] { ValuesChanged(); }));
    SetDropDownCount(kDropDownCount);
}

TqzComboBoxValueW::~TqzComboBoxValueW() {
    // The codes die with the box; their last notification must not reach a half-destroyed one.
    FCodes->disconnect(this);
}

void TqzComboBoxValueW::SetValues(const vcl::TStrings* values) {
    // A null list empties the codes.
    FCodes->Assign(values ? values->toStringList() : QStringList());
}

// Captions and codes are matched by index, so they are emptied together.
void TqzComboBoxValueW::Clear() {
    vcl::TCustomComboBox::Clear();
    FCodes->Clear();
}

bool TqzComboBoxValueW::FilterItems(const QString& /*Text*/) {
    return true;
}

// Falls back to the caption when the code is missing or blank, and to an empty string out of
// range. With codes "01", "" and captions "Red", "Blue", index 0 gives "01" and index 1 gives
// "Blue".
QString TqzComboBoxValueW::GetValueOfIndex(int Index) const {
    if (Index >= 0 && Index < FCodes->Count() && !FCodes->Strings(Index).isEmpty())
        return FCodes->Strings(Index);
    if (Index >= 0 && Index < Items()->Count())
        return Items()->Strings(Index);
    return QString();
}

QString TqzComboBoxValueW::GetValue() const {
    int entry = -1;
    if (Style() == csDropDownList) {
        entry = ItemIndex();
    } else if (!Text().isEmpty()) {
        // The selected entry is tried first because captions may repeat, and IndexOf() could find
        // another entry with the same text. A text that matches no caption has no value.
        if (ItemIndex() >= 0 && Items()->Strings(ItemIndex()) == Text())
            entry = ItemIndex();
        else
            entry = Items()->IndexOf(Text());
    }
    // The code itself: a caption without a code is no value.
    return entry >= 0 ? FCodes->Strings(entry) : QString();
}

void TqzComboBoxValueW::SetValue(const QString& Value) {
    // Moving the index below can call Change() and Click(), which return at once while this is
    // set.
    const QScopedValueRollback<bool> setting(FSettingValue, true);
    int entry = ItemIndex();
    // An entry that already has the value is kept. With codes A, B, B and index 2 selected,
    // SetValue("B") stays at 2, while from index 0 it goes to 1. A value that no entry has clears
    // the selection.
    if (entry < 0 || GetValueOfIndex(entry) != Value) {
        entry = -1;
        for (int i = 0; i < Items()->Count() && entry < 0; ++i)
            if (GetValueOfIndex(i) == Value)
                entry = i;
    }
    // OnChange is raised only when the selection really moves.
    if (entry == ItemIndex())
        return;
    SetItemIndex(entry);
    OnChange(this);
}

void TqzComboBoxValueW::ValuesChanged() {
    if (FValuesChanging)
        return;
    // Set before the value is applied, so a change of the codes on the way does not start this
    // again.
    const QScopedValueRollback<bool> changing(FValuesChanging, true);
    SetValue(GetValue());
}

void TqzComboBoxValueW::Change() {
    // Index and list changes made by the code itself must not be handled as the user's.
    if (FSettingValue || FValuesChanging)
        return;
    vcl::TCustomComboBox::Change();
    if (ItemIndex() >= 0)
        SetValue(GetValueOfIndex(ItemIndex()));
}

void TqzComboBoxValueW::Click() {
    if (FSettingValue)
        return;
    vcl::TCustomComboBox::Click();
    if (ItemIndex() >= 0)
        SetValue(GetValueOfIndex(ItemIndex()));
}

void TqzComboBoxValueW::DropDown() {
    // A search that found nothing leaves the list empty; opening it then loads the entries for an
    // empty search text, so the user has something to choose from.
    if (FNeedReload && Items()->Count() == 0) {
        FilterItems(QString());
        FNeedReload = false;
    }
    vcl::TCustomComboBox::DropDown();
    if (!FAutoWidth)
        return;
    const QFontMetrics metrics(font());
    // The list is never narrower than the box. For a box of 120, a caption 150 wide gives 160,
    // while one 100 wide needs 110 and the width stays 120.
    int width = Width();
    for (const QString& caption : Items()->toStringList())
        width = std::max(width, metrics.horizontalAdvance(caption) + kAutoWidthMargin);
    SetDropDownWidth(width);
}

// ---- TqzComboBoxValueEn ---------------------------------------------------------------------

TqzComboBoxValueEn::TqzComboBoxValueEn(QWidget* parent)
    : TqzComboBoxValueW(parent), m_dataSet(std::make_unique<vcl::TADODataSet>()) {
    SetText(QString());
}

TqzComboBoxValueEn::~TqzComboBoxValueEn() = default;

// In local mode the rows at hand are narrowed by a filter; otherwise they are already the answer
// to a query and only have to be loaded.
bool TqzComboBoxValueEn::FilterItems(const QString& Text) {
    if (isLocalMode()) {
        // Switched off while the text is replaced, so the new filter takes effect in one step when
        // it is switched on.
        m_dataSet->SetFiltered(false);
        m_dataSet->SetFilter(likeFilter(DisplayFields, Text));
        m_dataSet->SetFiltered(true);
    }
    LoadItems();
    return true;
}

void TqzComboBoxValueEn::LoadItems() {
    const QScopedValueRollback<bool> changing(FValuesChanging, true);
    {
        // Both lists notify once, when they are complete, while the flag still holds back the
        // re-application of the value.
        const StringsUpdate captions(Items());
        const StringsUpdate codes(FCodes);
        Items()->Clear();
        FCodes->Clear();
        SetItemIndex(-1);
        SetValue(QString());
        // A closed or empty data set leaves both lists empty.
        if (m_dataSet->Active() && !m_dataSet->IsEmpty()) {
            m_dataSet->First();
            // The limit is tested after a row is added, so a data set with rows gives at least one
            // entry. With m_viewRecordCount at 3 the loop ends at i = 2, after three rows, or
            // earlier at the end of the data.
            for (int i = 0;; ++i) {
                // Code and caption of a row are added in the same pass, which keeps their indexes
                // equal.
                FCodes->Add(m_dataSet->FieldByName(KeyField)->AsString());
                Items()->Add(captionOfCurrentRow());
                m_dataSet->Next();
                if (i >= m_viewRecordCount - 1 || m_dataSet->Eof())
                    break;
            }
        }
    }
}

QString TqzComboBoxValueEn::captionOfCurrentRow() const {
    QString caption;
    for (const QString& name : DisplayFields) {
        const QString text = m_dataSet->FieldByName(name)->AsString();
        // Fields are joined with a space, "01" and "Red" giving "01 Red"; blank fields at the
        // front add no leading space.
        caption = caption.isEmpty() ? text : caption + u' ' + text;
    }
    return caption;
}

// An empty value leaves the box as it is. In local mode the rows must be there already; otherwise
// OnQuery is asked for the rows of exactly this value before it is selected.
void TqzComboBoxValueEn::SetValue(const QString& Value) {
    if (Value.isEmpty() || FSettingValue)
        return;
    if (isLocalMode() && (DataReady == 0 || !m_dataSet->Active() || m_dataSet->IsEmpty()))
        return;
    const QScopedValueRollback<bool> changing(FValuesChanging, true);
    if (!isLocalMode() && OnQuery)
        query(Value, true);
    SelectValue(Value);
}

void TqzComboBoxValueEn::SelectValue(const QString& Value) {
    // Locate() also makes the found row the current one, and the code and caption inserted below
    // are read from it. A value without a row changes nothing.
    if (!m_dataSet->Active() || !m_dataSet->Locate(KeyField, Value, {}))
        return;
    const QScopedValueRollback<bool> changing(FValuesChanging, true);
    // The row can exist without being in the list, for example beyond the number of rows
    // LoadItems() takes. It is then put in front so that it can be selected.
    if (FCodes->IndexOf(Value) < 0) {
        // An entry put in front moves the selected one down a place, as a list box keeps its
        // selected item when a string is inserted before it.
        const int selected = ItemIndex();
        {
            const StringsUpdate captions(Items());
            // The codes notify at once, while the captions are still one entry short;
            // FValuesChanging keeps ValuesChanged() from acting on that state.
            FCodes->Insert(0, m_dataSet->FieldByName(KeyField)->AsString());
            Items()->Insert(0, captionOfCurrentRow());
        }
        if (selected >= 0) {
            const UpdateGuard guard(*this);
            // Read before the index is set and written back after it, so that moving from entry 3
            // to 4, say, does not cost the user the typed text.
            const QString text = Text();
            SetItemIndex(selected + 1);
            SetText(text);
        }
    }
    TqzComboBoxValueW::SetValue(Value);
}

// `exact` is true when a value is looked up and false when a typed text is searched for. The rows
// the handler hands back replace the data set's content.
void TqzComboBoxValueEn::query(const QString& text, bool exact) {
    ado::RecordsetPtr rows;
    OnQuery(text, exact, rows);
    m_dataSet->SetRecordset(rows);
}

// ---- typing ---------------------------------------------------------------------------------

void TqzComboBoxValueEn::keyPressEvent(QKeyEvent* event) {
    // The search reads the data set, whose errors (a field the rows lack) must not reach Qt.
    const QScopedValueRollback<bool> typing(m_typing, true);
    // m_typing stays set for the whole key, so Change() does not start a second search for the
    // same edit.
    vcl::Guarded(this, [&] { handleKey(event); });
}

void TqzComboBoxValueEn::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() || !searches()) {
        TqzComboBoxValueW::inputMethodEvent(event);
        return;
    }
    // An input method (the usual way of writing Chinese) ends its composition and hands over
    // the characters: the field drops the composition, and each character is typed as a key
    // would type it.
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    // The copy carries no commit string; with it the base would insert the characters that are
    // typed one by one below, and they would appear twice.
    TqzComboBoxValueW::inputMethodEvent(&composed);
    const QString committed = event->commitString();
    const QScopedValueRollback<bool> typing(m_typing, true);
    vcl::Guarded(this, [&] {
        for (qsizetype i = 0; i < committed.size();) {
            // A surrogate pair is passed on as one character, so a text of one plain character and
            // one pair is typed in two steps, at 0 and at 1, and ends at 3.
            const int length = committed.at(i).isHighSurrogate() && i + 1 < committed.size() &&
                                       committed.at(i + 1).isLowSurrogate()
                                   ? 2
                                   : 1;
            typeCharacter(committed.mid(i, length));
            i += length;
        }
    });
    event->accept();
}

// Only a box with an edit field that the user may write in can search.
bool TqzComboBoxValueEn::searches() const {
    return Style() == csDropDown && !ReadOnly() && lineEdit();
}

void TqzComboBoxValueEn::Change() {
    TqzComboBoxValueW::Change();
    // An edit that came neither from the keys nor from the list (the edit field's context
    // menu: paste, cut, delete; a drop) searches for the new text as a paste does.
    if (!m_typing && !m_selecting && !FSettingValue && !FValuesChanging && searches())
        pastedOrCut(true);
}

void TqzComboBoxValueEn::Select() {
    // Marks the changes made while an entry is being picked, so Change() does not search for the
    // picked caption.
    const QScopedValueRollback<bool> selecting(m_selecting, true);
    TqzComboBoxValueW::Select();
}

void TqzComboBoxValueEn::handleKey(QKeyEvent* event) {
    // Only an editable box that the user may change searches; every other key and box has the
    // base's handling.
    if (!searches()) {
        TqzComboBoxValueW::keyPressEvent(event);
        return;
    }
    if (isPaste(event) || isCut(event)) {
        // The base does the edit first, because the search works on the text that results from it.
        TqzComboBoxValueW::keyPressEvent(event);
        pastedOrCut(isPaste(event));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Read before the base handles the key, which may close the list.
        const bool wasDroppedDown = view()->isVisible();
        TqzComboBoxValueW::keyPressEvent(event);
        enterPressed(wasDroppedDown);
        return;
    }
    const QString text = event->text();
    // Shortcuts and keys without a text, such as the arrows, stay with the base. Past this point
    // the text has at least one character.
    const bool controlKey = (event->modifiers() & Qt::ControlModifier) ||
                            (event->modifiers() & Qt::MetaModifier) || text.isEmpty();
    if (controlKey) {
        TqzComboBoxValueW::keyPressEvent(event);
        return;
    }
    // 8 is the backspace character.
    if (text.at(0).unicode() == 8)
        backspace();
    else if (!typeCharacter(text)) {
        TqzComboBoxValueW::keyPressEvent(event);
        return;
    }
    event->accept();
}

// True means the key is dealt with; on false handleKey() gives it to the base. Quotes are not
// inserted: the search just runs again for the text as it stands.
bool TqzComboBoxValueEn::typeCharacter(const QString& character) {
    const char32_t code = character.toUcs4().value(0);
    if (code == u'\'' || code == u'"') {
        typed(Text(), lineEdit()->cursorPosition());
        return true;
    }
    // Control characters (Esc, Delete's DEL and the rest) are the edit field's business.
    if (code < 30 || !QChar::isPrint(code))
        return false;
    insertCharacter(character);
    return true;
}

void TqzComboBoxValueEn::insertCharacter(const QString& character) {
    QLineEdit* edit = lineEdit();
    const QString text = Text();
    // selectionStart() is -1 without a selection, so the caret is used then. Typing x over the
    // selected "bc" in "abcd" has start 1 and length 2 and gives "axd" with the caret at 2.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
    const QString changed = text.left(start) + character + text.mid(start + length);
    {
        const UpdateGuard guard(*this);
        edit->setText(changed);
    }
    typed(changed, start + static_cast<int>(character.size()));
}

void TqzComboBoxValueEn::backspace() {
    QLineEdit* edit = lineEdit();
    QString text = Text();
    int caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        text.remove(caret, edit->selectedText().size());
    } else {
        // At the start of the text this is 0: nothing is removed, but the search still runs.
        const int before = characterBefore(text, caret);
        caret -= before;
        text.remove(caret, before);
    }
    {
        const UpdateGuard guard(*this);
        // An edited text no longer stands for the selected entry. The text is written after the
        // index is cleared, so it is the one that stays.
        SetItemIndex(-1);
        edit->setText(text);
    }
    Change();
    typed(text, caret);
}

// Outside local mode the rows are fetched first, since FilterItems() then only loads what the data
// set holds.
void TqzComboBoxValueEn::typed(const QString& text, int caret) {
    if (!isLocalMode() && OnQuery)
        query(text, false);
    if (FilterItems(text))
        showSearchResult(text, caret, 0);
}

void TqzComboBoxValueEn::showSearchResult(const QString& text, int caret, int selectionLength) {
    if (!view()->isVisible())
        showPopup();
    FNeedReload = true;
    const UpdateGuard guard(*this);
    // The first hit is selected so that Enter can take it, and the text is set after that so the
    // user still sees what was typed. An empty text selects nothing.
    if (!text.isEmpty() && Items()->Count() > 0)
        SetItemIndex(0);
    SetText(text);
    if (caret > 0) {
        lineEdit()->setCursorPosition(caret);
        if (selectionLength > 0)
            lineEdit()->setSelection(caret, selectionLength);
    }
}

void TqzComboBoxValueEn::enterPressed(bool wasDroppedDown) {
    const int entry = ItemIndex();
    // Enter takes the selected entry only if the list was open when the key came and its caption
    // differs from the text. After typing "re" with "Red" as first hit, Enter writes "Red" and
    // sets its code.
    if (!wasDroppedDown || Items()->Count() == 0 || entry < 0 || Items()->Strings(entry) == Text())
        return;
    {
        const UpdateGuard guard(*this);
        SetText(Items()->Strings(entry));
    }
    SetValue(FCodes->Strings(entry));
    Change();
    hidePopup();
}

void TqzComboBoxValueEn::pastedOrCut(bool paste) {
    QLineEdit* edit = lineEdit();
    // Text, caret and selection are read first, because reloading the list changes the box;
    // showSearchResult() puts them back.
    const QString text = Text();
    const int caret = edit->cursorPosition();
    const int selectionLength = static_cast<int>(edit->selectedText().size());
    // A cut sends no new query: outside local mode it loads the rows of the last one again.
    if (paste && !isLocalMode() && OnQuery)
        query(text, false);
    if (FilterItems(text))
        showSearchResult(text, caret, selectionLength);
}

} // namespace controls
