/*
 * Switches start at login on and off by writing or removing one desktop entry file, and reads the
 * state back from that file. Nothing is cached, so a change made by another program shows at the
 * next query. Enabling replaces the whole file, which also drops a Hidden=true line left in it.
 */
#include "AutostartEntry.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Parlo {

namespace {

// Quotes a path as one argument of an Exec key: inside double quotes `"`, `` ` ``, `$` and
// `\` take a backslash; then the value itself escapes every backslash once more.
QString execArgument(const QString& path) {
    // A path /a$b first becomes /a\$b and then /a\\$b. The doubling comes second because it must
    // also cover the backslashes the loop added.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

// The first Hidden key of the [Desktop Entry] group decides; the same key in another group is
// ignored. Only the exact value "true" hides, and a file without the key is not hidden.
bool isHidden(QFile& file) {
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == "Hidden")
            return line.mid(equals + 1).trimmed() == "true";
    }
    return false;
}

} // namespace

AutostartEntry::AutostartEntry(QString executable)
    : executable_(std::move(executable)) {}

QString AutostartEntry::path() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset, as the XDG base directory rules demand.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/parlo.desktop");
}

bool AutostartEntry::isEnabled() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !isHidden(file);
}

void AutostartEntry::enable() const {
    const QString target = path();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw ParloCore::ServiceError(
            QCoreApplication::translate("AutostartEntry", "Couldn't create the folder of %1.")
                .arg(target));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure leaves the
    // previous entry whole. commit() also reports an earlier failed write().
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw ParloCore::ServiceError(file.errorString());
    file.write(contents(executable_));
    if (!file.commit())
        throw ParloCore::ServiceError(file.errorString());
}

void AutostartEntry::disable() const {
    QFile file(path());
    // No file already means disabled, so this counts as success.
    if (!file.exists())
        return;
    if (!file.remove())
        throw ParloCore::ServiceError(file.errorString());
}

QByteArray AutostartEntry::contents(const QString& executable) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Parlo\n"
                                  "Comment=Hold a shortcut, speak, and Parlo types what you said\n"
                                  "Icon=parlo\n"
                                  "Terminal=false\n"
                                  "NoDisplay=true\n");
    // For /usr/bin/parlo the line reads Exec="/usr/bin/parlo" --autostart.
    text += QStringLiteral("Exec=") + execArgument(executable) + u' ' + atLoginArgument() + u'\n';
    return text.toUtf8();
}

} // namespace Parlo
