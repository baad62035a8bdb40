#pragma once
// TFramTOVRIN_PLUS_List: the record list frame, a list frame tied to the record services. It
// shows the records of the owner's current account-set choice, which it asks for through the
// TParamProc it was made with each time it loads its rows, and runs the delete, review and
// withdrawal of the rows the owner says qualify (through MultiSelectAction), one business
// method per record after a question, and exports its grid to a workbook. Viewing, adding and
// editing a record, and the review of a single record, happen in the record editor.

#include "listframe/Base_ListFrame.h"
#include "module/qzTOVRIN_PLUS.h"

#include <optional>

namespace vcl {
class TADODataSet;
}

namespace tovrin {

class TFramTOVRIN_PLUS_List : public listframe::TBaseListFrame {
    Q_OBJECT
    Q_PROPERTY(vcl::TAction* acExcel READ acExcel)
public:
    explicit TFramTOVRIN_PLUS_List(QWidget* owner);

    /// The frame's rows; decimal fields read as floating-point numbers (BCD off).
    vcl::TADODataSet* ADODataSet1;
    /// Export, "导出"; also published as acExcel.
    vcl::TAction* actExcel;
    /// Print, "打印": the owner binds it; the frame has no handler of its own.
    vcl::TAction* actPrint;
    vcl::TAction* acExcel() const { return actExcel; }

    /// The owner's parameter function and the context it is called with.
    void SetParamProc(TParamProc paramProc, void* paramContext);
    TParamProc ParamProc() const { return FParamProc; }
    void* ParamContext() const { return FParamContext; }

    // --- node-event handlers ---

    /// Loads the rows of the owner's list parameter document; hands back ADODataSet1, or
    /// nothing when the owner declines.
    void LoadList(vcl::TDataSet*& dataSet);
    /// Shows the record in the editor; answers the editor's answer (false: view has no OK).
    bool ShowRecord(const QVariant& nodeId);
    /// Opens the editor on a new record of the owner's account set (the first, when the owner
    /// lists several); the new key comes back in `nodeId`. False when the owner declines.
    bool AddRecord(QVariant& nodeId);
    /// Opens the editor on the record's amounts; true when the change was saved.
    bool EditRecord(const QVariant& nodeId);
    bool DeleteRecords(const QVariant& nodeId);
    bool VerifyRecords(const QVariant& nodeId);
    bool UndoRecords(const QVariant& nodeId);

    /// Exports the grid to a workbook named after the owner's account set ("单位业绩报酬_" +
    /// FundID + "_" + its name, or "单位业绩报酬" when it has none); nothing when the owner
    /// declines.
    void actExcelExecute(QObject* sender);

private:
    enum class Batch { Delete, Verify, Undo };

    void SetupColumns();
    /// The owner's list parameter document; empty when it declines.
    std::optional<QString> listParams() const;
    bool runBatch(Batch batch);
    /// The stamp of each record's listed version, in `keys` order (empty where it has none).
    QStringList listedStamps(const QVariantList& keys) const;

    TParamProc FParamProc = nullptr;
    void* FParamContext = nullptr;
};

} // namespace tovrin
