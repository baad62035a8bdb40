/*
 * Offers the entries of a host dictionary as a combo box, with either one current entry or a tick
 * per entry. reload is the centre: it rebuilds m_books and the rows from the host services,
 * restores the selection handed to it and calls Change if the value came out different. The
 * setters that lead to a reload take currentSelection before altering their field. Row 0 may be an
 * entry for all books, so rows and m_books are matched through firstBookIndex. In tick mode the
 * event filter handles clicks and keys in the popup, and the value is read from the ticks.
 */
#include "TqzComboBook.h"

#include "HostServices.h"
#include "ui/ExceptionBarrier.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace qz {

namespace {

// Parts are trimmed and blank ones dropped: "1, ,02," gives 1 and 02. Numbers stay texts, so 02
// does not match 2.
QStringList splitNumbers(const QString& text) {
    QStringList numbers;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString number = part.trimmed();
        if (!number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

} // namespace

QString TqzComboBook::AllCaption() {
    return QStringLiteral("<全部>");
}

TqzComboBook::TqzComboBook(QWidget* parent)
    : TqzCustomComboBox(parent), m_bookType(QStringLiteral("用户账套")) {
    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setText(QStringLiteral("…"));
    m_editButton->setFocusPolicy(Qt::NoFocus);
    m_editButton->setVisible(false);
    connect(m_editButton, &QToolButton::clicked, this, vcl::GuardedSlot(this, [this] {
                if (!ReadOnly())
                    showPopup();
            }));

    // The popup's own handling would choose the entry and close; ticking needs the clicks and
    // Space first. Filters run last-installed first, so these run before the popup's.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    // The menu-like delegate some styles use draws only "is current"; ticks need check boxes.
    setItemDelegate(new QStyledItemDelegate(this));

    reload({});
}

void TqzComboBook::SetBookType(const QString& bookType) {
    if (m_bookType == bookType)
        return;
    const Selection previous = currentSelection();
    m_bookType = bookType;
    reload(previous);
}

void TqzComboBook::SetEntryID(int entryID) {
    if (m_entryID == entryID)
        return;
    const Selection previous = currentSelection();
    m_entryID = entryID;
    reload(previous);
}

void TqzComboBook::SetShowAllSelect(bool show) {
    if (m_showAllSelect == show)
        return;
    // Taken before the flag changes: with the flag already on, a first book at index 0 would be
    // mistaken for the entry for all books.
    const Selection previous = currentSelection();
    m_showAllSelect = show;
    reload(previous);
}

void TqzComboBook::SetMultiSelect(bool multiSelect) {
    if (m_multiSelect == multiSelect)
        return;
    // Read under the old mode, the value carries over: the all entry with "1,2" becomes ticks on 1
    // and 2. In the other direction "1,2" fits no row unless the all entry has that same list.
    const Selection previous = currentSelection();
    m_multiSelect = multiSelect;
    reload(previous);
}

void TqzComboBook::Reload() {
    reload(currentSelection());
}

TqzComboBook::Selection TqzComboBook::currentSelection() const {
    // The flag is needed because the text can be ambiguous: with a single book 1, the all entry
    // and the book both have the code "1".
    return {ValueText(), hasAllEntry() && currentIndex() == 0};
}

void TqzComboBook::reload(const Selection& previous) {
    const HostServices& services = InstalledHostServices();
    m_books.clear();
    if (services.dictionary && !m_bookType.isEmpty()) {
        for (const DictionaryEntry& entry : services.dictionary(m_bookType)) {
            const QString number = entry.code.trimmed();
            if (number.isEmpty())
                continue;
            const int grant = GetBookGrant(number.toInt());
            // With entry ID 1 the lowest grant bit must be set: a grant of 5 (binary 101) stays, 6
            // (110) is left out.
            if (m_entryID == 1 && (grant & 1) == 0)
                continue;
            const QString caption =
                entry.caption.isEmpty() ? number : number + u'_' + entry.caption;
            m_books.append({number, caption, grant});
        }
    }

    {
        UpdateGuard guard(*this);
        ClearEntries();
        // hasAllEntry looks at m_books, so the books must be collected before the rows are built.
        if (hasAllEntry()) {
            QStringList numbers;
            for (const Book& book : m_books)
                numbers.append(book.number);
            AddEntry(AllCaption(), numbers.join(u','));
        }
        for (const Book& book : m_books) {
            AddEntry(book.caption, book.number);
            // The delegate draws a check box only for rows that hold a check state, so unticked
            // rows need the value too.
            if (m_multiSelect)
                setItemData(count() - 1, Qt::Unchecked, Qt::CheckStateRole);
        }
        // Filling an empty QComboBox can leave row 0 current. IndexOfCode prefers the current row,
        // so it could then pick the all entry for a lone book's number.
        setCurrentIndex(-1);

        if (m_multiSelect) {
            const QStringList wanted = splitNumbers(previous.value);
            for (int i = 0; i < count(); ++i) {
                if (wanted.contains(EntryCode(i)))
                    setItemData(i, Qt::Checked, Qt::CheckStateRole);
            }
        } else if (previous.all && hasAllEntry()) {
            // The all entry stays chosen even if the books changed; going from "1,2" to "1,2,3"
            // then counts as a new value below.
            setCurrentIndex(0);
        } else {
            setCurrentIndex(IndexOfCode(previous.value));
        }
    }
    update();
    if (ValueText() != previous.value)
        Change();
}

bool TqzComboBook::hasAllEntry() const {
    return m_showAllSelect && !m_multiSelect && !m_books.isEmpty();
}

int TqzComboBook::firstBookIndex() const {
    return hasAllEntry() ? 1 : 0;
}

QString TqzComboBook::ValueText() const {
    if (m_multiSelect)
        return tickedNumbers().join(u',');
    return TqzCustomComboBox::ValueText();
}

void TqzComboBook::SetValueText(const QString& text) {
    if (!m_multiSelect) {
        TqzCustomComboBox::SetValueText(text);
        return;
    }
    const QStringList wanted = splitNumbers(text);
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        // Only rows that differ are toggled: going from 1 and 2 to "2,3" flips 1 and 3 and calls
        // Change once. Numbers without a row are ignored.
        if (isTicked(i) != wanted.contains(EntryCode(i))) {
            toggleTicked(i);
            changed = true;
        }
    }
    if (!changed)
        return;
    update();
    Change();
}

int TqzComboBook::IndexOfCode(const QString& code) const {
    if (code.isEmpty())
        return -1;
    // The current row wins first, so that a choice between two rows of equal code is not moved.
    if (EntryCode(currentIndex()) == code)
        return currentIndex();
    // An account set wins over "<全部>" when only one is listed and both have its number.
    for (int i = firstBookIndex(); i < count(); ++i) {
        if (EntryCode(i) == code)
            return i;
    }
    return hasAllEntry() && EntryCode(0) == code ? 0 : -1;
}

void TqzComboBook::Select() {
    if (!m_multiSelect) {
        TqzCustomComboBox::Select();
        return;
    }
    // With ticks the current entry means nothing; keys and the wheel must not move it.
    UpdateGuard guard(*this);
    setCurrentIndex(-1);
}

int TqzComboBook::GetBookGrant(int number) const {
    const HostServices& services = InstalledHostServices();
    // Without a grant service the answer is 0, which makes reload leave out the books for entry ID
    // 1.
    return services.bookGrant ? services.bookGrant(number) : 0;
}

int TqzComboBook::SelectedGrant() const {
    int grant = 0;
    if (m_multiSelect) {
        for (int i = 0; i < m_books.size(); ++i) {
            // There is no all entry in tick mode, so row i is book i. Grants join bit by bit: 1
            // and 4 give 5.
            if (isTicked(i))
                grant |= m_books.at(i).grant;
        }
        return grant;
    }
    const int index = currentIndex();
    if (index < 0)
        return 0;
    if (hasAllEntry() && index == 0) {
        for (const Book& book : m_books)
            grant |= book.grant;
        return grant;
    }
    return m_books.value(index - firstBookIndex()).grant;
}

bool TqzComboBook::isTicked(int index) const {
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TqzComboBook::toggleTicked(int index) {
    setItemData(index, isTicked(index) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QStringList TqzComboBook::tickedNumbers() const {
    QStringList numbers;
    for (int i = 0; i < count(); ++i) {
        if (isTicked(i))
            numbers.append(EntryCode(i));
    }
    return numbers;
}

void TqzComboBook::SetShowEditButton(bool show) {
    if (m_showEditButton == show)
        return;
    m_showEditButton = show;
    m_editButton->setVisible(show);
    placeEditButton();
    // The size hints depend on the button, so the layout has to ask for them again.
    updateGeometry();
    update();
}

void TqzComboBook::showPopup() {
    // An empty list is tried again on opening, which helps when the host services were installed
    // after this box was built.
    if (count() == 0)
        Reload();
    TqzCustomComboBox::showPopup();
}

int TqzComboBook::editButtonWidth() const {
    return m_showEditButton ? height() : 0;
}

QSize TqzComboBook::sizeHint() const {
    QSize size = TqzCustomComboBox::sizeHint();
    // Uses the hint's own height for the square button, as the box may not have its final height()
    // yet.
    if (m_showEditButton)
        size.rwidth() += size.height();
    return size;
}

QSize TqzComboBook::minimumSizeHint() const {
    QSize size = TqzCustomComboBox::minimumSizeHint();
    if (m_showEditButton)
        size.rwidth() += size.height();
    return size;
}

void TqzComboBook::initStyleOption(QStyleOptionComboBox* option) const {
    TqzCustomComboBox::initStyleOption(option);
    // The box draws, hit-tests and places its list left of the edit button.
    option->rect.setWidth(option->rect.width() - editButtonWidth());
    if (m_multiSelect) {
        QStringList captions;
        for (int i = 0; i < count(); ++i) {
            if (isTicked(i))
                captions.append(itemText(i));
        }
        option->currentText = captions.join(QStringLiteral("; "));
        option->currentIcon = {};
    }
}

void TqzComboBook::resizeEvent(QResizeEvent* event) {
    TqzCustomComboBox::resizeEvent(event);
    placeEditButton();
}

void TqzComboBook::placeEditButton() {
    // In a box 200 wide and 24 high the button gets x 176 and width 24, the strip that
    // initStyleOption leaves free.
    m_editButton->setGeometry(width() - editButtonWidth(), 0, editButtonWidth(), height());
}

bool TqzComboBook::eventFilter(QObject* watched, QEvent* event) {
    if (!m_multiSelect)
        return TqzCustomComboBox::eventFilter(watched, event);
    // Mouse events go to the viewport and key events to the view itself, hence the two watched
    // objects.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            toggleTicked(index.row());
            update();
            vcl::Guarded(this, [this] { Change(); });
        }
        // Releases of other buttons or beside the rows are swallowed as well, so the popup's own
        // handling does not see them and close the list.
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && view()->currentIndex().isValid()) {
            toggleTicked(view()->currentIndex().row());
            update();
            vcl::Guarded(this, [this] { Change(); });
            return true;
        }
        // Enter only closes the popup; the ticks have already taken effect one by one.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return TqzCustomComboBox::eventFilter(watched, event);
}

} // namespace qz
