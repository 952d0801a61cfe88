#pragma once

#include "DocumentsFolder.h"
#include "ParloCore/store/ModelContext.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace ParloCore {
class DictionaryEntry;
class LiveQuery;
} // namespace ParloCore

namespace Parlo {

class DerivedRolesModel;

// The state and actions of the dictionary section: its terms sorted by normalised form, the
// term sheet, the selection, the delete confirmation and the import/export message. Made
// afresh with each dictionary view; nothing here saves (the context saves on its own).
// Rows are named by `key`, the entry's id in its 36-character text form.
class DictionaryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParloCore::ModelContext* context READ context WRITE setContext NOTIFY contextChanged)
    // Roles: the entry's properties, `key`, `added` (the creation date as month and day).
    Q_PROPERTY(QAbstractItemModel* entries READ entries NOTIFY contextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "" without a sheet, "add", or "edit-" followed by the entry's key.
    Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)
    // The term the sheet starts with: the edited entry's, or empty.
    Q_PROPERTY(QString sheetTerm READ sheetTerm NOTIFY sheetChanged)
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool isConfirmingDelete READ isConfirmingDelete NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString pendingDeleteTerm READ pendingDeleteTerm NOTIFY pendingDeleteChanged)
    // The last import or export message; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // A file is being read for import; another import waits until it is done.
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY importingChanged)
    // Where the import and export dialogs start (DocumentsFolder), read when the view is made.
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)

public:
    QUrl documentsFolder() const { return documentsFolder_; }
    explicit DictionaryViewModel(QObject* parent = nullptr);
    explicit DictionaryViewModel(ParloCore::ModelContext& context, QObject* parent = nullptr);
    ~DictionaryViewModel() override;

    ParloCore::ModelContext* context() const { return context_; }
    // Takes the context once; later calls are ignored.
    void setContext(ParloCore::ModelContext* context);
    QAbstractItemModel* entries() const;
    int count() const;
    QString sheet() const { return sheet_; }
    QString sheetTerm() const;
    QString selection() const { return selection_; }
    void setSelection(const QString& key);
    bool isConfirmingDelete() const { return isConfirmingDelete_; }
    QString pendingDeleteTerm() const;
    QString message() const { return message_; }

    // The entry of the row named `key`, or null.
    ParloCore::DictionaryEntry* entryWithKey(const QString& key) const;

    Q_INVOKABLE void requestAdd();
    // Opens the sheet for the entry, if it is found.
    Q_INVOKABLE void requestEdit(const QString& key);
    Q_INVOKABLE void closeSheet();
    // Adds or renames as the sheet's mode says. Returns the failure's description and keeps
    // the sheet open, or closes it and returns an empty string.
    Q_INVOKABLE QString saveSheet(const QString& term);

    // Asks to confirm the deletion of the entry, if it is found.
    Q_INVOKABLE void requestDelete(const QString& key);
    Q_INVOKABLE void requestDeleteSelection();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // Deletes at once: the row's own button has asked already.
    Q_INVOKABLE void deleteEntry(const QString& key);

    // Reads the file on a thread of its own, then adds its terms here; the message tells the
    // outcome. Ignored while another import is running.
    Q_INVOKABLE void importFile(const QUrl& file);
    bool isImporting() const { return isImporting_; }
    Q_INVOKABLE void exportFile(const QUrl& file);

signals:
    void contextChanged();
    void countChanged();
    void sheetChanged();
    void selectionChanged();
    void pendingDeleteChanged();
    void messageChanged();
    void importingChanged();

private:
    void setSheet(const QString& sheet);
    void setMessage(const QString& message);
    void remove(ParloCore::DictionaryEntry* entry);
    void finishImport(const QString& text, const QString& failure);

    QPointer<ParloCore::ModelContext> context_;
    std::unique_ptr<ParloCore::LiveQuery> query_;
    std::unique_ptr<DerivedRolesModel> rows_;
    QString sheet_;
    QPointer<ParloCore::DictionaryEntry> editing_;
    QString selection_;
    QPointer<ParloCore::DictionaryEntry> pendingDelete_;
    bool isConfirmingDelete_ = false;
    QString message_;
    bool isImporting_ = false;
    QUrl documentsFolder_ = DocumentsFolder::url();
};

} // namespace Parlo
