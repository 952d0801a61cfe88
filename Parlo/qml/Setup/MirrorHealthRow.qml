import QtQuick
import Parlo

// The database mirror, when the user defined one: connected or not, how the connection is
// protected, and the changes the database refused.
SettingsRow {
    id: row

    required property MirrorStatus mirror

    readonly property string protection: {
        switch (mirror.sslMode) {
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
    readonly property string setAside: mirror.setAsideCount === 0 ? ""
        : mirror.setAsideCount === 1 ? qsTr("1 change the database refused is set aside.")
        : qsTr("%1 changes the database refused are set aside.").arg(mirror.setAsideCount)

    objectName: "mirrorRow"
    readonly property string certificate: mirror.missingRootCertificate === "" ? ""
        : qsTr("To verify the server, Parlo needs its certificate authority in %1.")
            .arg(mirror.missingRootCertificate)

    title: qsTr("Database mirror")
    detail: [protection, certificate, setAside].filter(function(part) { return part !== "" }).join(" ")
        || undefined

    StatusBadge {
        objectName: "mirrorBadge"
        text: row.mirror.state === "connected" ? qsTr("Connected")
            : row.mirror.state === "connecting" ? qsTr("Connecting…")
            : qsTr("Offline")
        kind: row.mirror.state === "connected" ? (row.mirror.setAsideCount > 0 ? "warn" : "good")
            : row.mirror.state === "connecting" ? "neutral" : "warn"
    }
}
