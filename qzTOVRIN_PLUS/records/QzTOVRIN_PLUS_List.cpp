#include "QzTOVRIN_PLUS_List.h"

namespace tovrin {

TFramTOVRIN_PLUS_List::TFramTOVRIN_PLUS_List(QWidget* owner) : vcl::TFrame(owner) {}

void TFramTOVRIN_PLUS_List::SetParamProc(TParamProc paramProc, void* paramContext) {
    FParamProc = paramProc;
    FParamContext = paramContext;
}

} // namespace tovrin
