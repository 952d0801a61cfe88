#pragma once

#include "ParloCore/store/ModelContext.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace ParloCore {
class HistoryExpiry;
class LiveQuery;
} // namespace ParloCore

namespace Parlo {

class DerivedRolesModel;

// The state and the one action of the history section: the delivered dictations newest
// first, whether history is on, and the error of the last failed delete. Made afresh each
// time the section is shown, so the error starts absent. Expired sessions are deleted when it
// gets its context and as each expires, so none is listed.
class HistoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParloCore::ModelContext* context READ context WRITE setContext NOTIFY contextChanged)
    // Roles: the session's properties, `key`, `when`, `outcomeLabel`, `device`, `preset`, `text`.
    Q_PROPERTY(QAbstractItemModel* sessions READ sessions NOTIFY contextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The first settings row exists and keeps history.
    Q_PROPERTY(bool historyEnabled READ historyEnabled NOTIFY historyEnabledChanged)
    // The description of the last failed delete; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The longest text the `when` role can take in the user's locale: the "When" column is
    // made as wide as this sample.
    Q_PROPERTY(QString whenSample READ whenSample CONSTANT)

public:
    explicit HistoryViewModel(QObject* parent = nullptr);
    explicit HistoryViewModel(ParloCore::ModelContext& context, QObject* parent = nullptr);
    ~HistoryViewModel() override;

    ParloCore::ModelContext* context() const { return context_; }
    // Takes the context once; later calls are ignored.
    void setContext(ParloCore::ModelContext* context);
    QAbstractItemModel* sessions() const;
    int count() const;
    bool historyEnabled() const { return historyEnabled_; }
    QString error() const { return error_; }
    static QString whenSample();

    // Deletes the session (its draft goes with it) and saves at once. A failed save is kept
    // in `error`; the session stays deleted in the context.
    Q_INVOKABLE void deleteSession(const QString& key);

signals:
    void contextChanged();
    void countChanged();
    void historyEnabledChanged();
    void errorChanged();

private:
    static constexpr std::chrono::milliseconds expiryCheckInterval{std::chrono::minutes(1)};

    void readHistoryEnabled();

    QPointer<ParloCore::ModelContext> context_;
    std::unique_ptr<ParloCore::LiveQuery> sessionQuery_;
    std::unique_ptr<ParloCore::LiveQuery> settingsQuery_;
    std::unique_ptr<ParloCore::HistoryExpiry> expiry_;
    std::unique_ptr<DerivedRolesModel> rows_;
    bool historyEnabled_ = false;
    QString error_;
};

} // namespace Parlo
