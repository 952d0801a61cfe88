#include "DictionaryViewModel.h"

#include "DerivedRolesModel.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryError.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/LiveQuery.h"
#include "ParloCore/text/SkeletonDateFormat.h"

#include <QSaveFile>
#include <QThread>

namespace Parlo {

using ParloCore::DictionaryEntry;
using ParloCore::DictionaryError;
using ParloCore::ServiceError;

namespace {

const QString addSheet = QStringLiteral("add");
const QString editSheetPrefix = QStringLiteral("edit-");

// Replaces the file as a whole: a failure leaves the old file (or none) in place.
void writeWholeFile(const QUrl& url, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or a short write ends here with the target untouched.
    QSaveFile file(url.toLocalFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ServiceError(file.errorString());
}

} // namespace

DictionaryViewModel::DictionaryViewModel(QObject* parent)
    : QObject(parent) {}

DictionaryViewModel::DictionaryViewModel(ParloCore::ModelContext& context, QObject* parent)
    : QObject(parent) {
    setContext(&context);
}

DictionaryViewModel::~DictionaryViewModel() = default;

void DictionaryViewModel::setContext(ParloCore::ModelContext* context) {
    if (context_ || !context)
        return;
    context_ = context;
    query_ = ParloCore::LiveQuery::of<DictionaryEntry>(
        *context_, ParloCore::SortDescriptor::plain(QStringLiteral("normalizedTerm")));
    // The role model keeps a reference to the query, so the query is made first; as the later
    // member, rows_ is also destroyed first.
    rows_ = std::make_unique<DerivedRolesModel>(*query_);
    rows_->addRole("added", [](const ParloCore::Record& record) {
        const auto& entry = static_cast<const DictionaryEntry&>(record);
        return ParloCore::formatDateSkeleton(entry.createdAt(), QStringLiteral("MMMd"));
    });
    connect(query_.get(), &ParloCore::LiveQuery::countChanged, this,
            &DictionaryViewModel::countChanged);
    // Signalled last, so a handler that reads `entries` or `count` gets the finished model.
    emit contextChanged();
    emit countChanged();
}

QAbstractItemModel* DictionaryViewModel::entries() const {
    return rows_.get();
}

int DictionaryViewModel::count() const {
    return query_ ? query_->count() : 0;
}

QString DictionaryViewModel::sheetTerm() const {
    return editing_ ? editing_->term() : QString();
}

void DictionaryViewModel::setSelection(const QString& key) {
    if (selection_ == key)
        return;
    selection_ = key;
    emit selectionChanged();
}

QString DictionaryViewModel::pendingDeleteTerm() const {
    return pendingDelete_ ? pendingDelete_->term() : QString();
}

DictionaryEntry* DictionaryViewModel::entryWithKey(const QString& key) const {
    return rows_ ? static_cast<DictionaryEntry*>(rows_->recordWithKey(key)) : nullptr;
}

void DictionaryViewModel::requestAdd() {
    // Cleared before setSheet, whose signal also announces sheetTerm: a handler would otherwise
    // read the term of the entry edited before.
    editing_ = nullptr;
    setSheet(addSheet);
}

void DictionaryViewModel::requestEdit(const QString& key) {
    DictionaryEntry* entry = entryWithKey(key);
    if (!entry)
        return;
    editing_ = entry;
    setSheet(editSheetPrefix + key);
}

void DictionaryViewModel::closeSheet() {
    editing_ = nullptr;
    setSheet({});
}

QString DictionaryViewModel::saveSheet(const QString& term) {
    if (sheet_.isEmpty() || !context_)
        return {};
    try {
        if (sheet_ == addSheet) {
            // Adding a term that is already there, in any letter case, would change nothing.
            if (ParloCore::existingDictionaryEntry(term, *context_))
                throw DictionaryError(DictionaryError::Case::duplicate);
            ParloCore::insertDictionaryEntry(term, *context_);
        } else if (editing_ && !editing_->isDeleted()) {
            ParloCore::updateDictionaryEntry(*editing_, term, *context_);
        }
    } catch (const ServiceError& error) {
        return error.description();
    }
    closeSheet();
    return {};
}

void DictionaryViewModel::requestDelete(const QString& key) {
    DictionaryEntry* entry = entryWithKey(key);
    if (!entry)
        return;
    pendingDelete_ = entry;
    // Kept apart from the pointer, which turns null by itself if the entry is destroyed while the
    // question is open.
    isConfirmingDelete_ = true;
    emit pendingDeleteChanged();
}

void DictionaryViewModel::requestDeleteSelection() {
    requestDelete(selection_);
}

void DictionaryViewModel::confirmDelete() {
    // Must come before cancelDelete, which clears the pointer.
    remove(pendingDelete_);
    cancelDelete();
}

void DictionaryViewModel::cancelDelete() {
    isConfirmingDelete_ = false;
    pendingDelete_ = nullptr;
    emit pendingDeleteChanged();
}

void DictionaryViewModel::deleteEntry(const QString& key) {
    remove(entryWithKey(key));
}

void DictionaryViewModel::importFile(const QUrl& file) {
    if (!context_ || file.isEmpty() || isImporting_)
        return;
    struct Outcome {
        QString text;
        QString failure;
    };
    // Shared by both lambdas, so it outlives whichever ends first. The worker only fills it, and
    // it is read after the thread has finished, so it needs no lock.
    auto outcome = std::make_shared<Outcome>();
    QThread* reader = QThread::create([path = file.toLocalFile(), outcome] {
        try {
            outcome->text = ParloCore::readDictionaryFile(path);
        } catch (const ServiceError& error) {
            outcome->failure = error.description();
        }
    });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    // With `this` as the receiver, the lambda runs on this object's thread, and not at all if the
    // view model is destroyed before the file is read.
    connect(reader, &QThread::finished, this,
            [this, outcome] { finishImport(outcome->text, outcome->failure); });
    isImporting_ = true;
    emit importingChanged();
    reader->start();
}

void DictionaryViewModel::finishImport(const QString& text, const QString& failure) {
    isImporting_ = false;
    emit importingChanged();
    try {
        // Thrown again so that a failed read and a failed import share the message below.
        if (!failure.isEmpty())
            throw ServiceError(failure);
        if (!context_)
            return;
        const ParloCore::DictionaryImportCounts counts =
            ParloCore::importDictionary(text, *context_);
        setMessage(tr("Imported %1 new terms (%2 skipped as blank, too long, or already present).")
                       .arg(counts.added)
                       .arg(counts.skipped));
    } catch (const ServiceError& error) {
        setMessage(tr("Import failed: %1").arg(error.description()));
    }
}

void DictionaryViewModel::exportFile(const QUrl& file) {
    if (!context_ || file.isEmpty())
        return;
    try {
        writeWholeFile(file, ParloCore::exportDictionary(*context_).toUtf8());
        setMessage(tr("Exported %1 terms.").arg(count()));
    } catch (const ServiceError& error) {
        setMessage(tr("Export failed: %1").arg(error.description()));
    }
}

void DictionaryViewModel::setSheet(const QString& sheet) {
    sheet_ = sheet;
    emit sheetChanged();
}

void DictionaryViewModel::setMessage(const QString& message) {
    // Exporting 12 terms twice in a row gives the same text, so the second export emits nothing.
    if (message_ == message)
        return;
    message_ = message;
    emit messageChanged();
}

void DictionaryViewModel::remove(DictionaryEntry* entry) {
    // Callers may pass null: a key without a row, or a pending entry that is gone.
    if (entry && context_ && !entry->isDeleted())
        context_->remove(entry);
}

} // namespace Parlo
