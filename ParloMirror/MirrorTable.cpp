/*
 * Maps local record tables to PostgreSQL tables: it builds their SQL, turns local changes into
 * JSON rows for the upsert, and turns selected rows back into checked values that apply() writes
 * to a record. The list fields_, every column but id in declared order, ties this together: the
 * select list, the positions decode() reads and the values apply() writes all follow it. A remote
 * row should reach apply() only through decode(), which refuses whole rows and never returns part
 * of one.
 */
#include "MirrorTable.h"

#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryError.h"
#include "ParloCore/store/Record.h"
#include "ParloCore/store/RecordSql.h"
#include "ParloCore/store/RewritePreset.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/text/LanguageIdentifier.h"

#include <QDateTime>

namespace ParloCore {

namespace {
// The tables draw from this one sequence, so a revision is not handed out twice and the numbers
// within one table have gaps.
const QString revisionSequence = QStringLiteral("parlo_revision");

// Dates travel as milliseconds since the epoch, hence bigint.
QString sqlType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::date:
    case ColumnKind::integer:
        return QStringLiteral("bigint");
    case ColumnKind::boolean:
        return QStringLiteral("boolean");
    default:
        return QStringLiteral("text");
    }
}

// The declared default of a column, for a remote row that lacks the value.
QVariant defaultValue(const RecordColumn& column) {
    const QString& literal = column.sqlDefault;
    switch (column.kind) {
    // The literal of a date column is not read; the present time is used.
    case ColumnKind::date:
        return QDateTime::currentDateTimeUtc();
    case ColumnKind::boolean:
        return literal.toLongLong() != 0;
    case ColumnKind::integer:
        return literal.toLongLong();
    case ColumnKind::optionalText:
        if (literal == QStringLiteral("NULL"))
            return QVariant();
        [[fallthrough]];
    default:
        // Strips the outer quotes of the SQL literal and undoubles the inner ones: 'it''s' in
        // quotes becomes it's.
        return literal.mid(1, literal.size() - 2)
            .replace(QStringLiteral("''"), QStringLiteral("'"));
    }
}

// An empty optional means the value can't be read and the row must be refused. An optional holding
// an invalid QVariant is a valid null, which only the declared default of an optional text gives.
std::optional<QVariant> parsed(const RecordColumn& column, const PgValue& value, qint64 now) {
    if (!value)
        return defaultValue(column);
    bool ok = true;
    switch (column.kind) {
    case ColumnKind::date: {
        // With `now` at 1000000, a date of 9000000 becomes 1600000 and one of -5 becomes 0. Text
        // that is no number gives 0 as well, but `ok` then refuses it.
        const qint64 milliseconds = MirrorChange::clampedInstant(value->toLongLong(&ok), now);
        return ok ? std::optional<QVariant>(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC))
                  : std::nullopt;
    }
    case ColumnKind::integer: {
        const qint64 number = value->toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case ColumnKind::boolean:
        // PostgreSQL writes booleans as "t" and "f" in its text format.
        if (*value != QStringLiteral("t") && *value != QStringLiteral("f"))
            return std::nullopt;
        return QVariant(*value == QStringLiteral("t"));
    case ColumnKind::text:
    case ColumnKind::optionalText:
        return QVariant(*value);
    default:
        return std::nullopt;
    }
}

// 64-bit numbers go as decimal strings, which the upsert reads as bigint, so no digits are lost in
// a JSON double.
QJsonValue encoded(const RecordColumn& column, const QVariant& value) {
    switch (column.kind) {
    case ColumnKind::date:
        return QString::number(value.toDateTime().toMSecsSinceEpoch());
    case ColumnKind::integer:
        return QString::number(value.toLongLong());
    case ColumnKind::boolean:
        return value.toBool();
    case ColumnKind::optionalText:
        if (!value.isValid() || value.isNull())
            return QJsonValue::Null;
        [[fallthrough]];
    default:
        return value.toString();
    }
}

// Null gives no value, just as unknown text does; unlike a field, the deletion flag has no default
// to fall back on.
std::optional<bool> parsedBoolean(const PgValue& value) {
    if (value == QStringLiteral("t"))
        return true;
    if (value == QStringLiteral("f"))
        return false;
    return std::nullopt;
}
} // namespace

const std::vector<MirrorTable>& MirrorTable::all() {
    static const std::vector<MirrorTable> tables{
        MirrorTable(Settings::recordTable(), QStringLiteral("parlo_settings")),
        MirrorTable(RewritePreset::recordTable(), QStringLiteral("parlo_rewrite_preset")),
        MirrorTable(DictionaryEntry::recordTable(), QStringLiteral("parlo_dictionary_entry")),
    };
    return tables;
}

// Null for a record type that is not mirrored. Otherwise the pointer stays valid, as the list is
// static and constant.
const MirrorTable* MirrorTable::forType(RecordType type) {
    for (const MirrorTable& table : all()) {
        if (table.local().type == type)
            return &table;
    }
    return nullptr;
}

MirrorTable::MirrorTable(const RecordTable& local, QString remoteName)
    : local_(local)
    , remoteName_(std::move(remoteName)) {
    // The pointers lead into local_.columns, so those columns must outlive this object and must
    // not move.
    for (const RecordColumn& column : local_.columns) {
        if (column.name != QStringLiteral("id"))
            fields_.push_back(&column);
    }
}

// The upsert uses this list for both its target and its source columns, which keeps the two in
// step. The revision is left out, so an inserted row takes the next number by default.
QString MirrorTable::columnList(const QString& prefix) const {
    QStringList names{prefix + QStringLiteral("id")};
    for (const RecordColumn* field : fields_)
        names.append(prefix + RecordSql::quoted(field->name));
    for (const char* name : {"changed_at", "device", "deleted"})
        names.append(prefix + QLatin1String(name));
    return names.join(QStringLiteral(", "));
}

QStringList MirrorTable::createStatements() const {
    QStringList columns{QStringLiteral("id uuid PRIMARY KEY")};
    for (const RecordColumn* field : fields_)
        columns.append(RecordSql::quoted(field->name) + u' ' + sqlType(field->kind));
    columns.append(QStringLiteral("changed_at bigint NOT NULL"));
    columns.append(QStringLiteral("device uuid NOT NULL"));
    columns.append(QStringLiteral("deleted boolean NOT NULL DEFAULT false"));
    columns.append(QStringLiteral("revision bigint NOT NULL DEFAULT nextval('") + revisionSequence +
                   QStringLiteral("')"));
    // The sequence comes first because the table's default names it, and the index needs the
    // table. An existing table is left as it is, so these statements do not add a new local column
    // to it.
    return {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ") + revisionSequence,
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + remoteName_ + QStringLiteral(" (") +
                columns.join(QStringLiteral(", ")) + u')',
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") + remoteName_ +
                QStringLiteral("_revision ON ") + remoteName_ + QStringLiteral(" (revision)")};
}

// $1 is a JSON array of rows from encode() and $2 the latest believable instant. PostgreSQL
// refuses to update one row twice in a statement, so an id may stand only once in a batch.
QString MirrorTable::upsertStatement() const {
    QStringList definitions{QStringLiteral("id uuid")};
    QStringList updates;
    for (const RecordColumn* field : fields_) {
        const QString name = RecordSql::quoted(field->name);
        definitions.append(name + u' ' + sqlType(field->kind));
        updates.append(name + QStringLiteral(" = excluded.") + name);
    }
    definitions.append({QStringLiteral("changed_at bigint"), QStringLiteral("device uuid"),
                        QStringLiteral("deleted boolean")});
    for (const char* name : {"changed_at", "device", "deleted"})
        updates.append(QLatin1String(name) + QStringLiteral(" = excluded.") + QLatin1String(name));
    // A winning update gets a new revision, so copies that have read past the old one see the row
    // again.
    updates.append(QStringLiteral("revision = nextval('") + revisionSequence +
                   QStringLiteral("')"));
    // The condition follows MirrorChange::supersedes and must change with it. Against a stored
    // change at 5000, one at 4000 leaves the row and its revision alone, and one at 5000 wins only
    // with the greater device id. PostgreSQL orders uuids as their lower-case text sorts, so both
    // sides settle ties alike.
    return QStringLiteral("INSERT INTO ") + remoteName_ + QStringLiteral(" AS t (") + columnList() +
           QStringLiteral(") SELECT ") + columnList(QStringLiteral("r.")) +
           QStringLiteral(" FROM jsonb_to_recordset($1::jsonb) AS r(") +
           definitions.join(QStringLiteral(", ")) +
           QStringLiteral(") ON CONFLICT (id) DO UPDATE SET ") +
           updates.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE excluded.changed_at > t.changed_at OR t.changed_at > "
                          "$2::bigint OR (excluded.changed_at = t.changed_at AND excluded.device > "
                          "t.device)");
}

// decode() reads these columns by position: id, the fields, then changed_at, device, deleted and
// revision. revisionOf() needs the revision to stay last.
QString MirrorTable::selectStatement() const {
    QStringList names{QStringLiteral("id::text")};
    for (const RecordColumn* field : fields_)
        names.append(RecordSql::quoted(field->name));
    names.append({QStringLiteral("changed_at"), QStringLiteral("device::text"),
                  QStringLiteral("deleted"), QStringLiteral("revision")});
    // Rows come in revision order, so the last one read tells where the next page starts. A
    // revision above the sequence's last value is passed over, so it can't carry the reader beyond
    // numbers still to be given out.
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           remoteName_ +
           QStringLiteral(" WHERE revision > $1::bigint AND revision <= (SELECT last_value FROM ") +
           revisionSequence + QStringLiteral(") ORDER BY revision LIMIT $2::bigint");
}

QJsonObject MirrorTable::encode(const MirrorChange& change, const Record* record) const {
    QJsonObject row{{QStringLiteral("id"), change.id.toString(QUuid::WithoutBraces)},
                    {QStringLiteral("changed_at"), QString::number(change.changedAt)},
                    {QStringLiteral("device"), change.device.toString(QUuid::WithoutBraces)},
                    {QStringLiteral("deleted"), change.deleted || !record}};
    // A deletion, or a change whose record is gone, carries no fields. The upsert reads the absent
    // keys as NULL, which clears the values on the server.
    if (record && !change.deleted) {
        for (const RecordColumn* field : fields_)
            row.insert(field->name, encoded(*field, record->property(field->name.toUtf8())));
    }
    return row;
}

// Compares with a newly created record of the same id. Dates are left out, so a record that
// differs only in them still counts as default.
bool MirrorTable::hasDefaultValues(const Record& record) const {
    const std::unique_ptr<Record> fresh = Record::create(local_, record.id());
    for (const RecordColumn* field : fields_) {
        const QByteArray name = field->name.toUtf8();
        if (field->kind != ColumnKind::date && record.property(name) != fresh->property(name))
            return false;
    }
    return true;
}

// PostgreSQL can't store U+0000 in text or jsonb, and one such value would fail the statement for
// the whole batch.
bool MirrorTable::canSend(const Record& record) const {
    for (const RecordColumn* field : fields_) {
        if ((field->kind == ColumnKind::text || field->kind == ColumnKind::optionalText) &&
            record.property(field->name.toUtf8()).toString().contains(QChar(0)))
            return false;
    }
    return true;
}

// Needs no decoding, so a row that decode() refuses still gives its revision and the reader can
// move past it. A missing or unreadable revision gives 0.
qint64 MirrorTable::revisionOf(const PgRow& row) {
    return row.isEmpty() ? 0 : row.last().value_or(QString()).toLongLong();
}

std::optional<RemoteRecord> MirrorTable::decode(const PgRow& row, qint64 now) const {
    // The five are id, changed_at, device, deleted and revision. With three fields a row has 8
    // columns: the fields at 1 to 3, changed_at at 4, device at 5, deleted at 6 and revision at 7.
    const qsizetype expected = qsizetype(fields_.size()) + 5;
    if (row.size() != expected)
        return std::nullopt;
    RemoteRecord remote;
    MirrorChange& change = remote.change;
    change.id = QUuid::fromString(row[0].value_or(QString()));
    bool ok = false;
    // Unlike the date fields, this instant is not clamped: supersedes() needs the real number to
    // see that it is beyond belief.
    change.changedAt = row[expected - 4].value_or(QString()).toLongLong(&ok);
    change.device = QUuid::fromString(row[expected - 3].value_or(QString()));
    const std::optional<bool> deleted = parsedBoolean(row[expected - 2]);
    if (change.id.isNull() || !ok || change.device.isNull() || !deleted)
        return std::nullopt;
    change.deleted = *deleted;
    // A deletion's fields are not read, so `values` stays empty and NULLs there do no harm.
    if (!change.deleted) {
        for (std::size_t index = 0; index < fields_.size(); ++index) {
            const std::optional<QVariant> value =
                parsed(*fields_[index], row[qsizetype(index) + 1], now);
            if (!value)
                return std::nullopt;
            remote.values.append(*value);
        }
        // Has to come before the checks, so that they judge the row without the unknown language.
        keepUnknownLanguage(remote);
    }
    if (!passesChecks(remote))
        return std::nullopt;
    return remote;
}

// Blanks the language instead of refusing the whole settings row. For a plain text column apply()
// skips the blank, and the record keeps the language it has. `values` must hold one entry per
// field, so this does not suit deletions.
void MirrorTable::keepUnknownLanguage(RemoteRecord& remote) const {
    for (std::size_t index = 0; index < fields_.size(); ++index) {
        QVariant& value = remote.values[qsizetype(index)];
        if (local_.type == RecordType::settings && fields_[index]->name == u"language" &&
            !isKnownLanguageIdentifier(value.toString()))
            value = QVariant();
    }
}

// Settings exist once, so another id is refused and so is their deletion. Deletions of other types
// pass at once, as they have no values to check.
bool MirrorTable::passesChecks(const RemoteRecord& remote) const {
    if (local_.type == RecordType::settings && remote.change.id != Settings::singletonID)
        return false;
    if (remote.change.deleted)
        return local_.type != RecordType::settings;
    if (local_.type == RecordType::dictionaryEntry) {
        try {
            // Value 0 is taken to be the term, here and in apply(), so the term must stay the
            // first column after id.
            DictionaryEntry::validated(remote.values.value(0).toString());
        } catch (const DictionaryError&) {
            return false;
        }
        return true;
    }
    // The values are tried on a scratch record, so a refused row leaves no trace in the real one.
    const std::unique_ptr<Record> copy = Record::create(local_, remote.change.id);
    apply(remote, *copy);
    if (const auto* settings = qobject_cast<const Settings*>(copy.get()))
        return settings->hasAcceptableValues();
    if (const auto* preset = qobject_cast<const RewritePreset*>(copy.get()))
        return preset->hasAcceptableValues();
    return false;
}

void MirrorTable::apply(const RemoteRecord& remote, Record& record) const {
    for (std::size_t index = 0; index < fields_.size(); ++index) {
        const RecordColumn& field = *fields_[index];
        QVariant value = remote.values.value(qsizetype(index));
        // An invalid value leaves a plain text as it is, but clears an optional one.
        if (!value.isValid() && field.kind == ColumnKind::text)
            continue;
        // The normalized term is worked out from the trimmed term, and the one in the row is
        // ignored, so the two can't disagree.
        if (local_.type == RecordType::dictionaryEntry) {
            const QString term = remote.values.value(0).toString().trimmed();
            if (field.name == QStringLiteral("term"))
                value = term;
            else if (field.name == QStringLiteral("normalizedTerm"))
                value = DictionaryEntry::normalize(term);
        }
        // Properties are found by column name, so a record's property names must match its
        // columns.
        record.setProperty(field.name.toUtf8(), value);
    }
}

} // namespace ParloCore
