// qzgallery DIR: renders the list frame in the states a user meets it in to PNG files in DIR,
// for a person to look at: review on with the host's row colours, several rows selected with
// the check-box column and serial numbers, frozen columns scrolled sideways with a sort marker,
// the column menu open, and find's filter condition dialog with one, three and ten rows. Runs on
// the offscreen platform when there is no display.

#include "HostSettingsBlock.h"
#include "TVariantList.h"
#include "WindowPicture.h"
#include "controls/TqzComboBoxValue.h"
#include "data/Recordset.h"
#include "data/TCustomADODataSet.h"
#include "host/qzPubUtils.h"
#include "listframe/BaseListFrame_Select.h"
#include "listframe/Base_ListFrame.h"
#include "ui/controls/TButton.h"
#include "ui/controls/TCurrencyEdit.h"
#include "ui/controls/TEdit.h"
#include "ui/menu/TMenuItem.h"
#include "ui/menu/TPopupMenu.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>
#include <memory>
#include <unistd.h>

namespace {

// Describes one nullable, updatable field. Precision and scale are set for adNumeric alone, so a
// scale passed with another type has no effect; en_dwyjbc, with scale 9, gets 19 digits of which
// nine are decimals.
ado::FieldInfo column(const char* name, ado::DataTypeEnum type, int scale = 0) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable | ado::adFldUpdatable;
    if (type == ado::adNumeric) {
        info.precision = 19;
        info.numericScale = scale;
    }
    return info;
}

/// Rows like the performance-fee list's: 24 records of three funds in every review state.
ado::RecordsetPtr demoRows() {
    // AppendRow below gives its values by position, so they must stay in the order of these
    // columns.
    ado::RecordsetPtr rows = ado::Recordset::Create({
        column("L_ID", ado::adInteger),
        column("vc_fundcode", ado::adVarWChar),
        column("vc_fundname", ado::adVarWChar),
        column("d_djrq", ado::adDBDate),
        column("en_dwyjbc", ado::adNumeric, 9),
        column("state", ado::adInteger),
        column("VC_LLR", ado::adVarWChar),
        column("VC_FHR", ado::adVarWChar),
    });
    const char* const funds[][2] = {
        {"000001", "华夏成长混合"}, {"110011", "易方达中小盘"}, {"519066", "汇添富蓝筹稳健"}};
    for (int id = 1; id <= 24; ++id) {
        // The remainders spread the cases evenly over the rows: id 4 gives fund 1 (110011) and
        // state 4, id 6 gives fund 0 and state 1. States run from 0 to 4.
        const auto& fund = funds[id % 3];
        const int state = id % 5;
        // Dates step by nine days, from 2026-01-10 for id 1 to 2026-08-05 for id 24. The tiny
        // second term of the amount fills the ninth decimal, as in 0.037500003 for id 3. VC_FHR is
        // Null except in state 1, that is for ids 1, 6, 11, 16 and 21.
        rows->AppendRow({id, fund[0], QString::fromUtf8(fund[1]), QDate(2026, 1, 1).addDays(id * 9),
                         0.0125 * id + 0.000000001 * id, state, QStringLiteral("1"),
                         state == 1 ? QVariant(QStringLiteral("2")) : QVariant()});
    }
    return rows;
}

/// A list frame over the demo rows, columns set up as the record list sets them.
class Scene {
public:
    // The refresh handler has to be in place before RefreshList, because it is what loads the rows
    // and hands the frame this scene's data set. It captures this, so a scene must stay where it
    // was built and not be copied or moved.
    Scene() {
        frame.OnRefresh = listframe::TRefreshEvent(&frame, [this](vcl::TDataSet*& shown) {
            dataSet.SetRecordset(demoRows());
            shown = &dataSet;
        });
        frame.SetLookField(QStringLiteral("L_ID"));
        const char* const specs[][2] = {
            {"vc_fundcode", "width=70;title=基金代码;align=center"},
            {"vc_fundname", "width=140;title=基金名称"},
            {"d_djrq", "width=90;title=登记日期;align=center"},
            {"en_dwyjbc", "width=130;title=单位业绩报酬;align=right"},
        };
        for (const auto& [field, spec] : specs)
            frame.ApplyColumnSpec(frame.FindColumn(QString::fromLatin1(field), true),
                                  QString::fromUtf8(spec));
        frame.RefreshList();
        // Comes after RefreshList because the data set has no fields until the handler has given
        // it a record set. The cast is unchecked and relies on demoRows declaring the column
        // adNumeric. The format's four fixed and five optional decimals add up to the column's
        // scale of nine.
        static_cast<vcl::TNumericField*>(dataSet.FieldByName(QStringLiteral("en_dwyjbc")))
            ->SetDisplayFormat(QStringLiteral("0.0000#####;-,0.0000#####"));
        frame.resize(620, 330);
        frame.show();
    }

    bool save(const QString& file) { return frame.grab().save(file); }

    // Declared before the frame so that it is destroyed after it: the frame is given a pointer to
    // this data set.
    vcl::TADODataSet dataSet;
    listframe::TBaseListFrame frame;
};

/// The filter condition dialog with `rows` rows filled in as a user would, under a title bar
/// with its caption as the screen shows it; false when the picture cannot be written.
bool renderFilterDialog(const QDir& folder, int rows) {
    std::unique_ptr<listframe::TSelectForm> dialog(vcl::CreateForm<listframe::TSelectForm>());
    const char* const fields[][3] = {{"基金名称", "vc_fundname", "string"},
                                     {"单位业绩报酬", "en_dwyjbc", "number"},
                                     {"登记日期", "d_djrq", "date"},
                                     {"状态", "state", "string"}};
    for (qz::TqzComboBoxValue* field : dialog->zd) {
        for (const auto& [caption, name, type] : fields)
            field->AddItemValue(QString::fromUtf8(caption), QString::fromLatin1(name));
        field->SetItemIndex(0);
    }
    for (const auto& [caption, name, type] : fields)
        dialog->FieldTypes << QString::fromLatin1(type);
    dialog->zd1Change(dialog.get());
    dialog->show();
    dialog->Edit[0]->SetText(QStringLiteral("成长"));
    dialog->tj[0]->SetValue(QStringLiteral("4"));
    for (int n = 2; n <= rows; ++n) {
        dialog->ToolButton1Click(dialog->ToolButton1);
        dialog->zd[size_t(n - 1)]->SetItemIndex((n - 1) % 4);
        dialog->zdChange(n); // what picking the field in the box runs
        if ((n - 1) % 4 == 1)
            dialog->cEdit[size_t(n - 1)]->SetValue(1234.5);
    }
    return qz::WindowPicture(*dialog).save(
        folder.filePath(QStringLiteral("filter-dialog-%1-rows.png").arg(rows)));
}

/// Renders every picture; false when any of them cannot be written.
bool render(const QDir& folder) {
    bool saved = true;
    for (int rows : {1, 3, 10})
        saved &= renderFilterDialog(folder, rows);
    {
        Scene review;
        review.frame.SetVerifyEnabled(true);
        review.frame.SetVerifyModes(listframe::vmUndo);
        review.dataSet.SetRecNo(3);
        saved &= review.save(folder.filePath(QStringLiteral("listframe-review.png")));
    }
    {
        Scene selecting;
        selecting.frame.SetbShowSerialNO(true);
        selecting.frame.SetMultiSelect(true);
        for (int id : {2, 4, 5, 9})
            selecting.frame.Selection()->Add(id);
        selecting.frame.OnCanSelect = listframe::TCanSelectEvent(
            &selecting.frame, [](const QVariant& id, bool& can) { can = id.toInt() % 7 != 0; });
        selecting.dataSet.SetRecNo(5);
        saved &= selecting.save(folder.filePath(QStringLiteral("listframe-multiselect.png")));
    }
    {
        Scene frozen;
        frozen.frame.SetSortEnabled(true);
        frozen.frame.SetVerifyEnabled(true);
        listframe::SortGridByField(frozen.frame.DBGridEh1, QStringLiteral("d_djrq"));
        listframe::SortGridByField(frozen.frame.DBGridEh1, QStringLiteral("d_djrq"));
        frozen.frame.resize(380, 330);
        frozen.frame.DBGridEh1->horizontalScrollBar()->setValue(150);
        saved &= frozen.save(folder.filePath(QStringLiteral("listframe-frozen-sorted.png")));
    }
    {
        Scene menu;
        menu.frame.SetColVisibility(true);
        menu.frame.FindColumn(QStringLiteral("d_djrq"), false)->SetVisible(false);
        vcl::TPopupMenu* popup = menu.frame.PopupMenu1;
        popup->SetPopupComponent(menu.frame.DBGridEh1);
        popup->OnPopup(popup);
        vcl::TMenuItem* show = listframe::FindMenuPath(popup, QStringLiteral("显示"), false, {});
        QMenu* root = popup->Menu();
        root->adjustSize();
        QMenu* columns = show ? show->SubMenu() : nullptr;
        if (columns)
            columns->adjustSize();
        const QPixmap frame = menu.frame.grab();
        const QPixmap rootPicture = root->grab();
        const QPixmap columnsPicture = columns ? columns->grab() : QPixmap();
        QPixmap sheet(frame.size());
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, frame);
        painter.drawPixmap(120, 60, rootPicture);
        painter.drawPixmap(120 + rootPicture.width() - 4, 60 + rootPicture.height() - 140,
                           columnsPicture);
        painter.end();
        saved &= sheet.save(folder.filePath(QStringLiteral("listframe-column-menu.png")));
    }
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || arguments[1].startsWith(u'-')) {
        QTextStream(stderr) << "usage: qzgallery DIR\n";
        return 2;
    }
    const QDir folder(arguments[1]);
    if (!QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "qzgallery: cannot make " << folder.path() << '\n';
        return 1;
    }
    // The gallery stands in for the host: it makes the settings block with the host's colours.
    const int handle = static_cast<int>(getpid());
    qzhost::HostSettingsBlock block(handle);
    block.WriteGridColours(qzhost::DefaultGridColours());
    tovrin::OpenGlobalMemory(handle);
    const bool done = render(folder);
    tovrin::CloseGlobalMemory();
    if (!done) {
        QTextStream(stderr) << "qzgallery: cannot write the pictures in " << folder.path() << '\n';
        return 1;
    }
    QTextStream(stdout) << "qzgallery: pictures in " << folder.path() << '\n';
    return 0;
}
