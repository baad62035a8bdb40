/*
 * Builds the list that export and print tests share: records go into a data set, the data set into
 * a source, and the source into a grid whose columns are then added one by one. The columns cover
 * the cases an export must tell apart, such as hidden, coded, without a field and bound to a
 * hidden field. A separate scope object sets the export folder and clears it again.
 */
#include "ExportFixture.h"

#include "Qzexportutils.h"
#include "data/TField.h"
#include "grid/TColumnEh.h"

namespace qztest {

ado::FieldInfo exportColumn(const char* name, ado::DataTypeEnum type, bool hidden) {
    ado::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.attributes = ado::adFldIsNullable | ado::adFldUpdatable;
    info.hidden = hidden;
    if (type == ado::adDecimal) {
        info.precision = 18;
        info.numericScale = 2;
    }
    return info;
}

ExportGrid::ExportGrid(int rows) : grid(new vcl::TDBGridEh(&window)) {
    ado::RecordsetPtr records = ado::Recordset::Create({
        exportColumn("L_ID", ado::adInteger),
        exportColumn("state", ado::adInteger),
        exportColumn("vc_name", ado::adVarWChar),
        exportColumn("d_djrq", ado::adDBDate),
        exportColumn("en_je", ado::adDecimal),
        exportColumn("vc_secret", ado::adVarWChar, true),
    });
    records->AppendRow({1, 0, "Alpha", "2024-03-01", 1234.5, "s1"});
    records->AppendRow({2, 1, "稳健成长", QVariant(), -0.25, "s2"});
    records->AppendRow({3, 4, "<&\"'>", "1999-12-31", QVariant(), "s3"});
    // Generated rows start at 4, after the three fixed ones, so a count below 3 still gives three
    // rows. Row 4 has state 0 and the amount 401.
    for (int id = 4; id <= rows; ++id)
        records->AppendRow(
            {id, id % 2, QStringLiteral("基金%1").arg(id), "2024-01-02", id * 100.25, "s"});
    dataSet.SetRecordset(records);
    dataSet.SetSort(QStringLiteral("L_ID DESC"));
    static_cast<vcl::TNumericField*>(dataSet.FieldByName(QStringLiteral("en_je")))
        ->SetDisplayFormat(QStringLiteral(",##0.00"));
    source.SetDataSet(&dataSet);
    grid->SetDataSource(&source);

    add("L_ID", "编号")->SetVisible(false);
    vcl::TColumnEh* state = add("state", "状态", 70);
    // Keys and texts pair up by position: state 1 is the second key and shows the second text, 复核.
    // The two lists must keep the same length and order.
    state->KeyList().Assign({"0", "1", "4"});
    state->PickList().Assign({"未复核", "复核", "删除"});
    state->SetAlignment(vcl::taCenter);
    add("vc_name", "名称", 140);
    add("d_djrq", "登记日期", 80);
    add("en_je", "金额", 100)->SetAlignment(vcl::taRightJustify);
    add("_Select", "选择");
    add("vc_secret", "secret");
    window.resize(600, 300);
}

vcl::TColumnEh* ExportGrid::add(const char* field, const char* title, int width) {
    vcl::TColumnEh* added = grid->Columns().Add();
    added->SetFieldName(QString::fromLatin1(field));
    added->Title().SetCaption(QString::fromUtf8(title));
    added->SetWidth(width);
    return added;
}

ExportFolderScope::ExportFolderScope(const QString& folder) {
    qz::SetExportFolder(folder);
}

// The folder is cleared, not put back to an earlier one, so when scopes are nested the end of the
// inner one also ends the outer one's folder.
ExportFolderScope::~ExportFolderScope() {
    qz::SetExportFolder({});
}

} // namespace qztest
