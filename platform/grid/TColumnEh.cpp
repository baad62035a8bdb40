/*
 * Holds the settings of one grid column and works out from them and the column's dataset field
 * what a cell shows. A setter returns early when nothing changes; otherwise it stores the value
 * and reports through the owning collection, as a layout change or as a mere redraw. The field is
 * looked up by name at each use, so captions, alignment and texts follow the dataset until a value
 * is set explicitly. GetColCellParams brings the derived values together for one cell.
 */
#include "TColumnEh.h"

#include "TDBGridColumnsEh.h"
#include "data/TDataSet.h"
#include "data/TField.h"

#include <QMetaType>
#include <algorithm>

namespace vcl {

Qt::Alignment ToQtAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify:
        break;
    }
    // Reached for left alignment and for a value outside the enumerators.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// --- title ---

QString TColumnTitleEh::Caption() const {
    // The flag, not the text, decides: a caption set to an empty string stays empty and does not
    // fall back to the field.
    if (m_captionSet)
        return m_caption;
    if (const TField* field = m_column.Field())
        return field->DisplayLabel();
    return m_column.FieldName();
}

void TColumnTitleEh::SetCaption(const QString& caption) {
    if (m_captionSet && caption == m_caption)
        return;
    m_caption = caption;
    m_captionSet = true;
    m_column.drawingChanged();
}

void TColumnTitleEh::SetAlignment(TAlignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_column.drawingChanged();
}

void TColumnTitleEh::SetSortMarker(TSortMarkerEh marker) {
    if (marker == m_sortMarker)
        return;
    m_sortMarker = marker;
    m_column.drawingChanged();
}

// --- column ---

TColumnEh::TColumnEh(TDBGridColumnsEh& collection) : m_collection(collection), m_title(*this) {
    // Codes and names are filled entry by entry; the grid redraws once per change of either.
    QObject::connect(&m_keyList, &TStrings::changed, &m_collection, [this] { drawingChanged(); });
    QObject::connect(&m_pickList, &TStrings::changed, &m_collection, [this] { drawingChanged(); });
}

TColumnEh::~TColumnEh() = default;

void TColumnEh::SetFieldName(const QString& fieldName) {
    if (fieldName == m_fieldName)
        return;
    m_fieldName = fieldName;
    layoutChanged();
}

TField* TColumnEh::Field() const {
    const TDataSet* dataSet = m_collection.DataSet();
    // Null is an ordinary result here (no dataset or no field name), so callers must test for it.
    return dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

int TColumnEh::Index() const {
    return m_collection.IndexOf(this);
}

void TColumnEh::SetIndex(int index) {
    m_collection.Move(Index(), index);
}

void TColumnEh::SetWidth(int width) {
    // A limit of 0 or less means no limit. The maximum is applied second and wins a conflict: with
    // minimum 100 and maximum 80, a width of 90 becomes 100, then 80.
    if (m_minWidth > 0)
        width = std::max(width, m_minWidth);
    if (m_maxWidth > 0)
        width = std::min(width, m_maxWidth);
    width = std::max(width, 0);
    if (width == m_width)
        return;
    m_width = width;
    layoutChanged();
}

void TColumnEh::SetMinWidth(int width) {
    if (width == m_minWidth)
        return;
    m_minWidth = width;
    // The new limit must be stored before this call, because SetWidth clamps against it.
    if (m_minWidth > 0 && m_width < m_minWidth)
        SetWidth(m_minWidth);
    else
        layoutChanged();
}

void TColumnEh::SetMaxWidth(int width) {
    if (width == m_maxWidth)
        return;
    m_maxWidth = width;
    // Raising the maximum later does not restore the old width: 200 cut to 150 stays 150.
    if (m_maxWidth > 0 && m_width > m_maxWidth)
        SetWidth(m_maxWidth);
    else
        layoutChanged();
}

void TColumnEh::SetAutoFitColWidth(bool autoFit) {
    if (autoFit == m_autoFitColWidth)
        return;
    m_autoFitColWidth = autoFit;
    layoutChanged();
}

void TColumnEh::SetVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    layoutChanged();
}

TAlignment TColumnEh::Alignment() const {
    if (m_alignmentSet)
        return m_alignment;
    // The cast of a null field gives null, so a column without a field is left-aligned.
    return dynamic_cast<const TNumericField*>(Field()) ? taRightJustify : taLeftJustify;
}

void TColumnEh::SetAlignment(TAlignment alignment) {
    // Without the flag in this test, explicitly setting the value already stored would be ignored
    // and the field's type would go on deciding.
    if (m_alignmentSet && alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_alignmentSet = true;
    drawingChanged();
}

void TColumnEh::SetWordWrap(bool wordWrap) {
    if (wordWrap == m_wordWrap)
        return;
    m_wordWrap = wordWrap;
    drawingChanged();
}

void TColumnEh::SetCheckboxes(bool checkboxes) {
    if (checkboxes == m_checkboxes)
        return;
    m_checkboxes = checkboxes;
    drawingChanged();
}

QString TColumnEh::NameOfCode(const QString& code) const {
    if (!IsCoded())
        return {};
    const QStringList& codes = m_keyList.toStringList();
    // The two lists are matched by position, and the first of duplicate codes counts: with codes
    // 1, 2 and names Yes, No, code 2 is found at position 1 and gives No.
    const auto position = codes.indexOf(code);
    return position >= 0 ? m_pickList.Strings(static_cast<int>(position)) : QString();
}

QString TColumnEh::DisplayText() const {
    const TField* field = Field();
    if (!field)
        return {};
    if (IsCoded() && !field->IsNull()) {
        const QString name = NameOfCode(field->AsString());
        // A code without a name falls through to the field's own text, so it stays visible.
        if (!name.isEmpty())
            return name;
    }
    return field->DisplayText();
}

bool TColumnEh::Checked() const {
    const TField* field = Field();
    if (!field || field->IsNull())
        return false;
    const QVariant value = field->Value();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        // Numeric text is judged by value, so " 0 " is unticked and "2" ticked; other text,
        // including empty text, is left to the field.
        return isNumber ? number != 0 : field->AsBoolean();
    }
    case QMetaType::Bool:
        return value.toBool();
    default:
        // A value that does not convert to a number gives 0 and reads as unticked.
        return value.toDouble() != 0;
    }
}

void TColumnEh::GetColCellParams(bool editMode, TColCellParamsEh& params) {
    params.Text = m_checkboxes ? QString() : DisplayText();
    params.Alignment = Alignment();
    params.Checked = m_checkboxes && Checked();
    // Runs last, so the handler sees the column's values and its changes stand.
    OnGetCellParams(this, editMode, params);
}

void TColumnEh::layoutChanged() {
    emit m_collection.layoutChanged();
}

void TColumnEh::drawingChanged() {
    emit m_collection.drawingChanged();
}

} // namespace vcl
