/*
 * Lets the user build up to kRows filter conditions, each a field, a comparison and a value, and
 * keeps them in the ini file between uses. All rows are created hidden except the first; adding a
 * condition reveals the next one and enlarges the form. The chosen field's type drives a row:
 * SetupRow uses it to fill the comparisons and pick one of three value controls, and restoreValue
 * and rowValue use it to read and write the right one. FormShow loads the saved conditions and OK
 * stores them. The field lists and FieldTypes must be filled before the form is shown, because
 * restoring looks names up in them.
 */
#include "BaseListFrame_Select.h"

#include "Qzdateutils.h"
#include "Qziniutils.h"
#include "controls/TqzComboBoxValue.h"
#include "controls/TqzfDateTimePicker.h"
#include "host/qzPubUtils.h"
#include "sys/TIniFile.h"
#include "ui/TAlign.h"
#include "ui/TPanel.h"
#include "ui/controls/TBitBtn.h"
#include "ui/controls/TButton.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TEdit.h"

#include <QFile>
#include <QFont>
#include <QLocale>

namespace listframe {

namespace {

const QString kSection = QStringLiteral("LastSelect");
// Row n starts at 40 + 30 * (n - 1), so row 3 sits at 100. grow() uses the same step, which keeps
// the form's height in line with the visible rows.
constexpr int kFirstRowTop = 40;
constexpr int kRowStep = 30;
constexpr int kCreatedHeight = 150;

// The caption is UTF-8 for display; the code is what gets saved, so changing a code breaks
// conditions already stored.
struct Comparison {
    const char* caption;
    const char* code;
};

// The comparisons each type of field offers, in list order; the empty first entry means no
// condition.
const Comparison kTextComparisons[] = {{"", "99"},      {"等于", "0"},   {"不等于", "1"},
                                       {"开头是", "2"}, {"结尾是", "3"}, {"包含", "4"},
                                       {"不包含", "5"}};
// Codes shared with the text list mean the same comparison in both.
const Comparison kOrderedComparisons[] = {
    {"", "99"}, {"等于", "0"}, {"不等于", "1"}, {"大于", "6"}, {"小于", "7"}};

// Serves for object names and ini keys alike: "zd" and 3 give "zd3".
QString rowName(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

QFont boxFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

} // namespace

TSelectForm::TSelectForm(QObject* owner) : dialog::TBaseDialogForm(owner) {
    SetCaption(QStringLiteral("筛选条件设置"));
    PanelMiddle = new vcl::TPanel(this);
    PanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));
    vcl::SetAlign(PanelMiddle, vcl::alClient);
    ToolButton1 = new vcl::TButton(PanelMiddle);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->SetCaption(QStringLiteral("新增筛选项"));
    ToolButton1->setGeometry(302, 5, 75, 25);
    ToolButton1->OnClick = vcl::TNotifyEvent(this, &TSelectForm::ToolButton1Click);
    createRows();
    // The base dialog leaves OK without a modal result; here the button closes the form with mrOk
    // and its click handler does the saving.
    BBtnOK->SetModalResult(vcl::mrOk);
    BBtnOK->OnClick = vcl::TNotifyEvent(this, &TSelectForm::BBtnOKClick);
    // Both handlers take the place of the base form's, so each has to call its base version
    // itself, and first.
    OnCreate = vcl::TNotifyEvent(this, &TSelectForm::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TSelectForm::FormShow);
}

void TSelectForm::createRows() {
    for (int n = 1; n <= kRows; ++n) {
        const int top = kFirstRowTop + kRowStep * (n - 1);
        auto* field = new qz::TqzComboBoxValue(PanelMiddle);
        field->setObjectName(rowName("zd", n));
        field->setGeometry(22, top, 114, 21);
        field->setFont(boxFont());
        field->SetDropDownCount(16);
        // The row number is captured by value, which lets one handler serve all rows.
        field->OnChange = vcl::TNotifyEvent(this, [this, n](QObject*) { zdChange(n); });
        auto* comparison = new qz::TqzComboBoxValue(PanelMiddle);
        comparison->setObjectName(rowName("tj", n));
        comparison->setGeometry(150, top, 73, 21);
        comparison->setFont(boxFont());
        comparison->SetDropDownCount(16);
        auto* text = new vcl::TEdit(PanelMiddle);
        text->setObjectName(rowName("Edit", n));
        text->setGeometry(237, top, 129, 21);
        auto* number = new vcl::TCurrencyEdit(PanelMiddle);
        number->setObjectName(rowName("cEdit", n));
        // The text, number and date controls of a row share one rectangle, so only one of them may
        // be visible at a time.
        number->setGeometry(237, top, 129, 21);
        number->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
        number->SetFormatOnEditing(true);
        number->SetMaxLength(21);
        auto* date = new qz::TqzfDateTimePicker(PanelMiddle);
        date->setObjectName(rowName("dEdit", n));
        date->setGeometry(237, top, 129, 21);
        // Rows are numbered from 1 throughout the class, the arrays from 0.
        zd[size_t(n - 1)] = field;
        tj[size_t(n - 1)] = comparison;
        Edit[size_t(n - 1)] = text;
        cEdit[size_t(n - 1)] = number;
        dEdit[size_t(n - 1)] = date;
        const bool first = n == 1;
        field->setVisible(first);
        comparison->setVisible(first);
        text->setVisible(first);
        number->setVisible(false);
        date->setVisible(false);
    }
}

void TSelectForm::FormCreate(QObject* sender) {
    TBaseDialogForm::FormCreate(sender);
    PanelHead->setVisible(false);
    ConditionCount = 1;
    // Room for a single row; each further row adds its own height through grow().
    resize(width(), kCreatedHeight);
}

// FieldTypes runs parallel to the field list, so the selected position finds the type. Without a
// selection the type is empty.
QString TSelectForm::RowType(int n) const {
    const int item = zd[size_t(n - 1)]->ItemIndex();
    return item >= 0 ? FieldTypes.value(item) : QString();
}

// Rebuilds the row from its field's type and discards the comparison chosen before. Any type other
// than "string" and "number", the empty one included, gets the ordered comparisons and the date
// picker.
void TSelectForm::SetupRow(int n) {
    const QString type = RowType(n);
    qz::TqzComboBoxValue* comparison = tj[size_t(n - 1)];
    comparison->Clear();
    if (type == u"string")
        for (const Comparison& c : kTextComparisons)
            comparison->AddItemValue(QString::fromUtf8(c.caption), QString::fromLatin1(c.code));
    else
        for (const Comparison& c : kOrderedComparisons)
            comparison->AddItemValue(QString::fromUtf8(c.caption), QString::fromLatin1(c.code));
    // Item 1 is "等于" in both lists, so a new row starts as a real condition and not on the empty
    // entry.
    comparison->SetItemIndex(1);
    const bool text = type == u"string";
    const bool number = type == u"number";
    Edit[size_t(n - 1)]->setVisible(text);
    cEdit[size_t(n - 1)]->setVisible(!text && number);
    qz::TqzfDateTimePicker* date = dEdit[size_t(n - 1)];
    date->setVisible(!text && !number);
    if (!text && !number) {
        // Runs on each change of field, so a date entered earlier is replaced by the accounting
        // date.
        date->SetDateTime(tovrin::GetAccountDate());
        date->SetShowCheckbox(true);
        date->SetChecked(true);
    }
}

void TSelectForm::zdChange(int n) {
    SetupRow(n);
}

// Shows the text edit whatever the type is; SetupRow has to follow to swap in the matching value
// control.
void TSelectForm::showRow(int n) {
    zd[size_t(n - 1)]->setVisible(true);
    tj[size_t(n - 1)]->setVisible(true);
    Edit[size_t(n - 1)]->setVisible(true);
}

// The form grows about its centre.
void TSelectForm::grow() {
    resize(width(), height() + kRowStep);
    // 30 pixels more height and 15 pixels up leave the centre where it was.
    move(x(), y() - kRowStep / 2);
}

void TSelectForm::ToolButton1Click(QObject*) {
    if (ConditionCount >= kRows)
        return;
    const int n = ++ConditionCount;
    showRow(n);
    SetupRow(n);
    grow();
    if (n == kRows)
        ToolButton1->setEnabled(false);
}

// The reverse of rowValue, and valid only once the row's field is set, since the type decides how
// the text is read. A number that does not parse becomes 0.
void TSelectForm::restoreValue(int n, const QString& value) {
    const QString type = RowType(n);
    if (type == u"string") {
        Edit[size_t(n - 1)]->SetText(value);
    } else if (type == u"number") {
        bool ok = false;
        const double number = QLocale().toDouble(value, &ok);
        cEdit[size_t(n - 1)]->SetValue(ok ? number : 0);
    } else {
        dEdit[size_t(n - 1)]->SetDateTime(
            qz::qzStrToDateTime(value, dEdit[size_t(n - 1)]->DateTime()));
    }
}

void TSelectForm::FormShow(QObject* sender) {
    TBaseDialogForm::FormShow(sender);
    const QString iniFile = qz::IniFilename();
    if (!QFile::exists(iniFile))
        return;
    const vcl::TIniFile ini(iniFile);
    const int saved = ini.ReadInteger(kSection, QStringLiteral("iCount"), 0);
    if (saved <= 0)
        return;
    // The commas at both ends make the search match whole names: "b" is found in ",a,b," but not
    // in ",ab,".
    const QString offered = u',' + zd[0]->Values()->CommaText() + u',';
    int next = 1;
    for (int k = 1; k <= saved; ++k) {
        const QString name = ini.ReadString(kSection, rowName("FieldName", k), QString());
        // A field that is no longer offered is skipped and later conditions move up: of three
        // saved with the second unknown, entry 3 lands in row 2. That is why k counts saved
        // entries and n counts rows.
        if (name.isEmpty() || !offered.contains(u',' + name + u','))
            continue;
        if (next > kRows)
            break;
        const int n = next++;
        ConditionCount = n;
        showRow(n);
        // The order matters: SetupRow needs the field to know the type, and it resets comparison
        // and date, so the saved ones go in after it.
        zd[size_t(n - 1)]->SetValue(name);
        SetupRow(n);
        tj[size_t(n - 1)]->SetValue(
            ini.ReadString(kSection, rowName("FieldTJ", k), QStringLiteral("0")));
        restoreValue(n, ini.ReadString(kSection, rowName("FieldValue", k), QString()));
        // The created height already includes row 1.
        if (n > 1)
            grow();
    }
    if (ConditionCount == kRows)
        ToolButton1->setEnabled(false);
}

QString TSelectForm::rowValue(int n) const {
    const QString type = RowType(n);
    if (type == u"string")
        return Edit[size_t(n - 1)]->Text();
    // Up to 15 significant digits drop binary noise, so 0.1 + 0.2 is stored as 0.3. The default
    // locale is used here and in restoreValue, which must stay a pair.
    if (type == u"number")
        return QLocale().toString(cEdit[size_t(n - 1)]->Value(), 'g', 15);
    return qz::qzDateToStr(dEdit[size_t(n - 1)]->DateTime());
}

void TSelectForm::BBtnOKClick(QObject*) {
    const QString iniFile = qz::IniFilename();
    if (!QFile::exists(iniFile))
        return; // the file is the host's: never created here
    vcl::TIniFile ini(iniFile);
    // Entries left from an earlier, longer save stay in the file; this count keeps FormShow from
    // reading them.
    ini.WriteInteger(kSection, QStringLiteral("iCount"), ConditionCount);
    for (int n = 1; n <= ConditionCount; ++n) {
        // A row saved with an empty field name is passed over when the conditions are loaded.
        ini.WriteString(kSection, rowName("FieldName", n), zd[size_t(n - 1)]->GetValue());
        ini.WriteString(kSection, rowName("FieldTJ", n), tj[size_t(n - 1)]->GetValue());
        ini.WriteString(kSection, rowName("FieldValue", n), rowValue(n));
    }
}

} // namespace listframe
