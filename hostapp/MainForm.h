#pragma once
// MainForm: the reference host's main window, a multiple-document frame whose menu opens the
// performance-fee module's window as a child window.

#include <QMainWindow>
#include <memory>

class QMdiArea;

namespace qz {
class LoadedModule;
}

namespace qzhost {

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    /// `modulePath` is the module library the menu opens.
    explicit MainForm(QString modulePath, QWidget* parent = nullptr);
    ~MainForm() override;

    /// Loads the module when it is not loaded yet and shows its window as a child window.
    /// Answers false, after telling the user why, when the module cannot be loaded.
    bool OpenPerformanceFeeWindow();

    QMdiArea* mdiArea() const { return m_mdiArea; }

private:
    bool ensureModuleLoaded();

    QString m_modulePath;
    QMdiArea* m_mdiArea;
    // The destructor deletes the module's windows before this member unloads its code.
    std::unique_ptr<qz::LoadedModule> m_module;
};

} // namespace qzhost
