#pragma once
// IModuleWindow: what the host asks of a module's main window besides being a window. The
// host finds it with qobject_cast on the window the module handed over (Qt's interface query
// stands for the query of its interface identifier); the window counts no references, its
// owner ends its life.

#include <QtPlugin>

namespace qz {

class IModuleWindow {
public:
    virtual ~IModuleWindow() = default;

    /// The window's own state flags for the host; 0 for none.
    virtual int ModuleWindowFlags() = 0;
    /// Builds the window's navigation again; entries get new list frames when next selected.
    virtual void RebuildNavigation() = 0;
};

} // namespace qz

#define QZ_IMODULEWINDOW_IID "{49ABFB68-728E-467A-95FF-FA0C042DD4B4}"
Q_DECLARE_INTERFACE(qz::IModuleWindow, QZ_IMODULEWINDOW_IID)
