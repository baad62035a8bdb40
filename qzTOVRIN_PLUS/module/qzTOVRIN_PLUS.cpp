// The module's entry unit: its two entry points, and its start-up and finalisation as the host
// library's module loader runs them.

#include "qzTOVRIN_PLUS.h"

#include "ModuleLoader.h"
#include "host/qzPubUtils.h"
#include "records/QzTOVRIN_PLUSFrm.h"
#include "records/QzTOVRIN_PLUS_List.h"
#include "ui/TAlign.h"
#include "ui/TApplication.h"
#include "ui/TComponent.h"

#include <cstring>
#include <exception>
#include <type_traits>

extern "C" {

QZ_MODULE_EXPORT QWidget* SHOW_TOVRIN_PLUS(const char16_t* /*text*/, std::int32_t /*value*/,
                                           std::int32_t* result) {
    if (result)
        *result = 0;
    return vcl::CreateForm<tovrin::TFrmTOVRIN_PLUS>(vcl::Application());
}

QZ_MODULE_EXPORT QWidget* SHOW_TOVRIN_PLUS_LIST(QWidget* owner, std::int32_t /*value*/,
                                                TParamProc paramProc, void* context) {
    auto* frame = new tovrin::TFramTOVRIN_PLUS_List(owner);
    // Frames of one kind would otherwise clash by name under one owner.
    vcl::SetComponentName(frame, QString());
    frame->SetParamProc(paramProc, context);
    frame->setParent(owner);
    vcl::SetAlign(frame, vcl::alClient);
    frame->show();
    return frame;
}

QZ_MODULE_EXPORT bool qzModuleAttach(char* errorText, std::size_t errorSize) {
    static_assert(std::is_same_v<decltype(&qzModuleAttach), qz::ModuleAttachProc>);
    try {
        tovrin::OpenGlobalMemory(vcl::Application()->Handle());
        return true;
    } catch (const std::exception& error) {
        if (errorText && errorSize > 0) {
            std::strncpy(errorText, error.what(), errorSize - 1);
            errorText[errorSize - 1] = '\0';
        }
        return false;
    }
}

QZ_MODULE_EXPORT void qzModuleDetach() {
    static_assert(std::is_same_v<decltype(&qzModuleDetach), qz::ModuleDetachProc>);
    tovrin::CloseGlobalMemory();
}

} // extern "C"
