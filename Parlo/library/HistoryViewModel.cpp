#include "HistoryViewModel.h"

#include "DerivedRolesModel.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/HistoryExpiry.h"
#include "ParloCore/store/HistoryOperations.h"
#include "ParloCore/store/LiveQuery.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/text/CapitalizedWords.h"
#include "ParloCore/text/LongestDateSample.h"
#include "ParloCore/text/SkeletonDateFormat.h"

namespace Parlo {

using ParloCore::DictationSessionRecord;

namespace {

// Shared by the `when` role and whenSample, so the sample is measured for the same date format the
// rows use.
const QString whenSkeleton = QStringLiteral("MMMdjmm");

// The cast holds because these helpers see only rows of sessionQuery_, a query of
// DictationSessionRecord.
const DictationSessionRecord& sessionOf(const ParloCore::Record& record) {
    return static_cast<const DictationSessionRecord&>(record);
}

QString outcomeLabel(const DictationSessionRecord& session) {
    QString label = ParloCore::capitalizedWords(session.outcomeName());
    // Undoing adds to the outcome and does not replace it: "Inserted" becomes "Inserted (undone)".
    if (session.wasUndone())
        label += QObject::tr(" (undone)");
    return label;
}

QString presetLabel(const DictationSessionRecord& session) {
    const std::optional<QString> key = session.rewritePresetKeyUsed();
    return key ? ParloCore::capitalizedWords(*key) : QObject::tr("Literal");
}

// The delivered text: the rewrite when there is one, else the literal transcript.
QString deliveredText(const DictationSessionRecord& session) {
    const ParloCore::TranscriptDraftRecord* draft = session.draft();
    if (!draft)
        return {};
    // A rewrite that is present but empty still wins; the transcript serves only when no rewrite
    // is stored.
    return draft->rewrittenText().value_or(draft->literalTranscript());
}

} // namespace

HistoryViewModel::HistoryViewModel(QObject* parent)
    : QObject(parent) {}

HistoryViewModel::HistoryViewModel(ParloCore::ModelContext& context, QObject* parent)
    : QObject(parent) {
    setContext(&context);
}

HistoryViewModel::~HistoryViewModel() = default;

void HistoryViewModel::setContext(ParloCore::ModelContext* context) {
    if (context_ || !context)
        return;
    context_ = context;
    sessionQuery_ = ParloCore::LiveQuery::of<DictationSessionRecord>(
        *context_, ParloCore::SortDescriptor::plain(QStringLiteral("createdAt"), false));
    settingsQuery_ =
        std::make_unique<ParloCore::LiveQuery>(*context_, ParloCore::Settings::recordTable());
    rows_ = std::make_unique<DerivedRolesModel>(*sessionQuery_);
    rows_->addRole("when", [](const ParloCore::Record& record) {
        return ParloCore::formatDateSkeleton(sessionOf(record).createdAt(), whenSkeleton);
    });
    rows_->addRole("outcomeLabel",
                   [](const ParloCore::Record& record) { return outcomeLabel(sessionOf(record)); });
    rows_->addRole("device",
                   [](const ParloCore::Record& record) { return sessionOf(record).platformRaw(); });
    rows_->addRole("preset",
                   [](const ParloCore::Record& record) { return presetLabel(sessionOf(record)); });
    rows_->addRole(
        "text", [](const ParloCore::Record& record) { return deliveredText(sessionOf(record)); });
    connect(sessionQuery_.get(), &ParloCore::LiveQuery::countChanged, this,
            &HistoryViewModel::countChanged);
    connect(settingsQuery_.get(), &QAbstractItemModel::modelReset, this,
            &HistoryViewModel::readHistoryEnabled);
    connect(settingsQuery_.get(), &QAbstractItemModel::dataChanged, this,
            &HistoryViewModel::readHistoryEnabled);
    readHistoryEnabled();
    // A row never outlives its expiry on screen.
    expiry_ = std::make_unique<ParloCore::HistoryExpiry>(*context_, expiryCheckInterval);
    expiry_->start();
    emit contextChanged();
    emit countChanged();
}

QAbstractItemModel* HistoryViewModel::sessions() const {
    return rows_.get();
}

QString HistoryViewModel::whenSample() {
    return ParloCore::longestDateSample(whenSkeleton);
}

int HistoryViewModel::count() const {
    return sessionQuery_ ? sessionQuery_->count() : 0;
}

void HistoryViewModel::deleteSession(const QString& key) {
    auto* session =
        rows_ ? static_cast<DictationSessionRecord*>(rows_->recordWithKey(key)) : nullptr;
    if (!session)
        return;
    try {
        ParloCore::deleteSessionRecord(*session, *context_);
    } catch (const ParloCore::ServiceError& failure) {
        // The same failure twice in a row emits one signal. A later deletion that succeeds leaves
        // the text in place.
        if (error_ != failure.description()) {
            error_ = failure.description();
            emit errorChanged();
        }
    }
}

void HistoryViewModel::readHistoryEnabled() {
    // Runs only once settingsQuery_ exists: from setContext after making it, or from that query's
    // signals. Without a settings row the pointer is null and history counts as off.
    const auto* settings = settingsQuery_->at<ParloCore::Settings>(0);
    const bool enabled = settings && settings->historyEnabled();
    if (historyEnabled_ == enabled)
        return;
    historyEnabled_ = enabled;
    emit historyEnabledChanged();
}

} // namespace Parlo
