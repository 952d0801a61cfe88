import QtQuick
import Parlo

// The database mirror, when the user defined one: connected or not, how the connection is
// protected, and the changes the database refused. Hidden without a mirror.
SettingsRow {
    id: row

    // Null when nothing publishes the mirror's state.
    required property MirrorStatus mirror

    readonly property bool configured: mirror !== null && mirror.configured
    readonly property string connection: configured ? mirror.state : ""
    readonly property int refused: configured ? mirror.setAsideCount : 0
    readonly property string protection: {
        switch (configured ? mirror.sslMode : "") {
        case "": return ""
        case "verify-full": return qsTr("Encrypted; the server's certificate and name must check out (verify-full).")
        case "verify-ca": return qsTr("Encrypted; the server's certificate must check out, its name is not checked (verify-ca).")
        case "require": return qsTr("Encrypted; the server is not verified (require).")
        case "prefer": return qsTr("Encrypted when the server offers it (prefer).")
        case "allow": return qsTr("Encrypted only when the server requires it (allow).")
        case "disable": return qsTr("Not encrypted (disable).")
        default: return qsTr("Connection security: %1.").arg(mirror.sslMode)
        }
    }
    readonly property string certificate: !configured || mirror.missingRootCertificate === "" ? ""
        : qsTr("To verify the server, Parlo needs its certificate authority in %1.")
            .arg(mirror.missingRootCertificate)
    readonly property string setAside: refused === 0 ? ""
        : refused === 1 ? qsTr("1 change the database refused is set aside.")
        : qsTr("%1 changes the database refused are set aside.").arg(refused)
    readonly property string summary: (protection + (certificate === "" ? "" : " " + certificate)
        + (setAside === "" ? "" : " " + setAside)).trim()

    objectName: "mirrorRow"
    visible: configured
    title: qsTr("Database mirror")
    detail: summary === "" ? undefined : summary

    StatusBadge {
        objectName: "mirrorBadge"
        text: row.connection === "connected" ? qsTr("Connected")
            : row.connection === "connecting" ? qsTr("Connecting…")
            : qsTr("Offline")
        kind: row.connection === "connected" ? (row.refused > 0 ? "warn" : "good")
            : row.connection === "connecting" ? "neutral" : "warn"
    }
}
