#pragma once
// FakeHost: a scriptable host for tests. While one lives it is the installed host: business
// methods answer from canned results and are recorded, message boxes answer from a queue and
// are recorded, the operator, rights and dictionaries are whatever the test sets, and the host
// libraries' procedures (dictionary fill, database date, dialog skinning) are registered unless
// the test takes them away.

#include "HostServices.h"
#include "sys/TDateTime.h"
#include "ui/ModalDriver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qztest {

class FakeHost {
public:
    struct Call {
        QString service;
        QString params;
    };
    struct Answer {
        int result = 0;
        QString data;
        QString error;
    };
    struct Box {
        QString text;
        QString caption;
        int flags = 0;
    };

    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // ---- Business methods ------------------------------------------------------------------
    /// Queues the answer of the next call of `service`; queued answers go first, in order.
    void queueAnswer(const QString& service, Answer answer);
    /// The answer of `service` whenever its queue is empty (default: result 0, no data).
    void setAnswer(const QString& service, Answer answer);
    /// Every call so far, in order.
    const QList<Call>& calls() const { return m_calls; }
    QList<Call> callsOf(const QString& service) const;

    // ---- Operator, rights, dictionaries ----------------------------------------------------
    int userId = 1;
    int formGrant = 7;
    /// Rights per account set; absent sets have no rights.
    QHash<int, int> bookGrants;
    QHash<QString, QList<qz::DictionaryEntry>> dictionaries;

    // ---- Message boxes ---------------------------------------------------------------------
    /// Queues the answer of the next message box; without one a box answers 1 (OK).
    void queueBoxAnswer(int answer) { m_boxAnswers.append(answer); }
    const QList<Box>& boxes() const { return m_boxes; }

    // ---- Modal dialogs ---------------------------------------------------------------------
    /// Queues the script of the next modal dialog: it gets the dialog, may fill it in and click
    /// its buttons, and answers the modal result. A dialog without a script answers mrCancel.
    void queueDialog(std::function<int(QWidget* dialog)> script) {
        m_dialogScripts.append(std::move(script));
    }
    /// The window titles of the modal dialogs run so far.
    const QStringList& dialogsShown() const { return m_dialogsShown; }

    // ---- Host library procedures -----------------------------------------------------------
    /// The database date GetDatabaseDate answers; empty removes that procedure.
    void setDatabaseDate(std::optional<vcl::TDateTime> date);
    std::optional<vcl::TDateTime> databaseDate() const { return m_databaseDate; }
    /// Removes or brings back "qzCommon.dll" FillDictionaryToItems.
    void setDictionaryFillAvailable(bool available);
    /// Removes or brings back "qzSkin.dll" SkinDialogForm.
    void setSkinAvailable(bool available);
    /// Whether the host libraries on disk (libqzCommon.so, libqzSkin.so beside the program) may
    /// answer besides the registered procedures; off by default, so that a procedure the test
    /// takes away is really absent.
    void setHostLibrariesOnDisk(bool available);
    /// Forms handed to SkinDialogForm, with their flags.
    QList<QPair<QWidget*, int>> skinnedForms;
    /// FillDictionaryToItems calls, by dictionary name.
    QStringList dictionaryFills;

    int waitShown = 0;
    int waitClosed = 0;

    /// The living fake host; null when none.
    static FakeHost* current();

private:
    int runBusinessMethod(const QString& service, const QString& params, QString& data,
                          QString& error);
    int showBox(const QString& text, const QString& caption, int flags);

    QList<Call> m_calls;
    QHash<QString, QList<Answer>> m_queued;
    QHash<QString, Answer> m_standing;
    QList<int> m_boxAnswers;
    QList<Box> m_boxes;
    std::optional<vcl::TDateTime> m_databaseDate;
    QList<std::function<int(QWidget*)>> m_dialogScripts;
    QStringList m_dialogsShown;
    std::unique_ptr<vcl::ScopedModalDriver> m_modalDriver;
};

} // namespace qztest
