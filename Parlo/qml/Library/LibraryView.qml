import QtQuick
import QtQuick.Layouts
import Parlo

// The content of the "Dictionary & History" window: the section control, the chosen section,
// and the provider health strip of the window's setup model.
Item {
    id: view

    objectName: "libraryView"
    property ModelContext storeContext
    // A SetupModel, or a stand-in with its `hasLoaded`, `installedIDs`, `modelAvailability` and
    // `settings`.
    property var setupModel
    property string tab: "dictionary"
    readonly property alias section: sectionLoader.item

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SegmentedControl {
            objectName: "sectionControl"
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            label: qsTr("Section")
            options: [
                { value: "dictionary", title: qsTr("Dictionary") },
                { value: "history", title: qsTr("History") },
            ]
            selection: view.tab
            onActivated: (value) => view.tab = value
        }

        Loader {
            id: sectionLoader
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: view.tab === "history" ? historyComponent : dictionaryComponent
        }

        Divider { Layout.fillWidth: true }

        ProviderHealthStrip {
            objectName: "healthStrip"
            Layout.fillWidth: true
            hasLoaded: view.setupModel ? view.setupModel.hasLoaded : false
            installedIDs: view.setupModel ? view.setupModel.installedIDs : []
            modelAvailability: view.setupModel ? view.setupModel.modelAvailability : "other"
            pullingModel: view.setupModel ? view.setupModel.isPullingModel === true : false
            language: view.setupModel && view.setupModel.settings
                      ? view.setupModel.settings.language : "en-US"
        }
    }

    // A Loader of Qt 6.4 cannot load bound components (pragma ComponentBehavior: Bound), which
    // would make the lookups of outer ids from inside components qualified.
    // qmllint disable unqualified
    Component {
        id: dictionaryComponent
        DictionaryView { storeContext: view.storeContext }
    }

    Component {
        id: historyComponent
        HistoryView { storeContext: view.storeContext }
    }
    // qmllint enable unqualified
}
