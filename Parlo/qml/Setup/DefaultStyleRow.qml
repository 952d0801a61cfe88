import QtQuick
import Parlo

// The default rewrite style. Without the language model only Literal can be chosen, but a
// stored style other than Literal stays selected (and shows disabled).
SettingsRow {
    id: row

    required property Settings settings
    required property SetupModel model

    property string selection: "literal"
    readonly property bool available: model.modelAvailability === "available"

    function storedKey() {
        const key = settings.preferredRewritePresetKey
        return key === undefined || key === null ? "literal" : key
    }

    title: qsTr("Default style")
    detail: available ? qsTr("Applied to every dictation.")
                      : qsTr("The language model is off, so only Literal is available.")

    // Only a choice that differs from the stored key is written (and stamped): following the
    // store, or a style chosen elsewhere, writes nothing back.
    onSelectionChanged: {
        if (settings.preferredRewritePresetKey === selection)
            return
        settings.preferredRewritePresetKey = selection
        settings.updatedAt = new Date()
    }

    Connections {
        target: row.settings
        function onPreferredRewritePresetKeyChanged() { row.selection = row.storedKey() }
    }

    Component.onCompleted: selection = storedKey()

    SegmentedControl {
        objectName: "styleControl"
        label: qsTr("Default style")
        options: [
            { value: "concise", title: qsTr("Concise") },
            { value: "polished", title: qsTr("Polished") },
            { value: "literal", title: qsTr("Literal") },
        ]
        selection: row.selection
        isDisabled: function(value) { return !row.available && value !== "literal" }
        onActivated: function(value) { row.selection = value }
    }
}
