#pragma once

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/Store.h"
#include "fakes/FakeSetupModel.h"

#include <QObject>
#include <QTcpServer>

// An in-memory store and a fake setup model for the library views, made from QML test files.
class LibraryHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* context READ context CONSTANT)
    Q_PROPERTY(FakeSetupModel* setupModel READ setupModel CONSTANT)
    Q_PROPERTY(int termCount READ termCount)
    Q_PROPERTY(int sessionCount READ sessionCount)
    // An address on a loopback server that counts the connections made to it.
    Q_PROPERTY(QString loopbackImage READ loopbackImage CONSTANT)
    Q_PROPERTY(int loopbackConnections READ loopbackConnections)

public:
    explicit LibraryHarness(QObject* parent = nullptr);

    QObject* context() { return &store_->mainContext(); }
    FakeSetupModel* setupModel() { return &setupModel_; }
    int termCount();
    int sessionCount();
    QString loopbackImage() const;
    int loopbackConnections() const { return loopbackConnections_; }

    Q_INVOKABLE void addTerm(const QString& term);
    Q_INVOKABLE void addSession(const QString& literal, bool polished);
    // A session that expires `milliseconds` from now (in the past when negative).
    Q_INVOKABLE void addSessionExpiringIn(const QString& literal, int milliseconds);
    Q_INVOKABLE void setHistoryEnabled(bool enabled);
    // What the window does when it is made: load the setup model with the settings row.
    Q_INVOKABLE void loadSetupModel(const QStringList& installedIDs, bool modelAvailable);

private:
    ParloCore::DictationSessionRecord* insertSession(const QString& literal, bool polished);

    std::unique_ptr<ParloCore::Store> store_ = ParloCore::Store::openInMemory();
    FakeSetupModel setupModel_;
    QTcpServer loopback_;
    int loopbackConnections_ = 0;
};
