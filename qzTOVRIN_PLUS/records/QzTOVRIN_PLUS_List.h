#pragma once
// TFramTOVRIN_PLUS_List: the record list frame. It asks its owner for the list parameter
// document through the TParamProc it was made with, each time it loads its rows, before it
// opens the editor to add a record and before it exports.

#include "module/qzTOVRIN_PLUS.h"
#include "ui/TFrame.h"

namespace tovrin {

class TFramTOVRIN_PLUS_List : public vcl::TFrame {
    Q_OBJECT
public:
    explicit TFramTOVRIN_PLUS_List(QWidget* owner);

    /// The owner's parameter function and the context it is called with.
    void SetParamProc(TParamProc paramProc, void* paramContext);
    TParamProc ParamProc() const { return FParamProc; }
    void* ParamContext() const { return FParamContext; }

private:
    TParamProc FParamProc = nullptr;
    void* FParamContext = nullptr;
};

} // namespace tovrin
