#pragma once
// The module's entry points, as a host calls them after loading libqzTOVRIN_PLUS.so.

#include <QString>
#include <cstdint>

class QWidget;

#define QZ_MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

/// Asks a list frame's owner for the list parameter document: called with the context the
/// frame was given and an empty text; answers false when no list can be shown, or true with
/// the document in `params`.
using TParamProc = bool (*)(void* context, QString& params);

/// Creates the module's main window, owned by the application object, and answers it hidden;
/// the host shows it and frees it. `result`, when not null, receives 0 before the window is
/// made. `text` and `value` are not read.
QZ_MODULE_EXPORT QWidget* SHOW_TOVRIN_PLUS(const char16_t* text, std::int32_t value,
                                           std::int32_t* result);
using ShowTovrinPlusProc = QWidget* (*)(const char16_t*, std::int32_t, std::int32_t*);

/// Creates the record list frame in `owner`, which owns it and becomes its parent; the frame
/// fills it, has an empty name and keeps `paramProc` and `context`. `value` is not read.
QZ_MODULE_EXPORT QWidget* SHOW_TOVRIN_PLUS_LIST(QWidget* owner, std::int32_t value,
                                                TParamProc paramProc, void* context);
using ShowTovrinPlusListProc = QWidget* (*)(QWidget*, std::int32_t, TParamProc, void*);

} // extern "C"
