import QtQuick
import Parlo

// The card inside the capture panel: one view per dictation state, a fixed width per state,
// the height of its content. The transparent margin around the card holds its shadow; without a
// compositing manager (`composited` false) there is no margin and the card is square.
Item {
    id: root

    required property CaptureViewModel viewModel
    property bool composited: true
    readonly property int margin: composited ? 12 : 0

    readonly property string kind: viewModel.kind
    readonly property int cardWidth: cardWidthFor(kind, viewModel.insertedAutomatically,
                                                  viewModel.instantTextUsed,
                                                  viewModel.undoHint.length > 0)
    // True while the review editor is open and needs keyboard focus.
    readonly property bool wantsKeyboard: (content.item as Preview)?.isEditing === true
    readonly property Item contentItem: content.item as Item

    // Runs an action of the review card (Preview.runAction) for a key typed in the user's
    // application; false when no review shows or the action cannot run now.
    function runReviewAction(action) {
        const preview = content.item as Preview
        return preview ? preview.runAction(action) : false
    }

    function cardWidthFor(kind, insertedAutomatically, instantTextUsed, undoHinted) {
        if (kind === "capturing")
            return 220
        if (kind === "preview")
            return 520
        if (kind === "inserted")
            return !insertedAutomatically ? 520 : undoHinted ? 380 : instantTextUsed ? 360 : 220
        return 380
    }

    width: cardWidth + 2 * margin
    height: card.height + 2 * margin
    implicitWidth: width
    implicitHeight: height

    // A soft shadow: rings of falling opacity around the card, the widest faintest. The rings
    // sit in an item over the card so that they need nothing outside their own delegate.
    Item {
        x: card.x
        y: card.y
        width: card.width
        height: card.height

        Repeater {
            model: root.composited ? 6 : 0

            Rectangle {
                required property int index
                readonly property int spread: 6 - index
                x: -spread
                y: -spread + 3
                width: parent.width + 2 * spread
                height: parent.height + 2 * spread
                radius: 12 + spread
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.035 * (index + 1))
            }
        }
    }

    Rectangle {
        id: card
        objectName: "card"
        x: root.margin
        y: root.margin
        width: root.cardWidth
        height: (root.contentItem ? root.contentItem.implicitHeight : 0) + 32
        radius: root.composited ? 12 : 0
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline

        DragHandler {
            target: null
            onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
        }

        Loader {
            id: content
            x: 16
            y: 16
            width: card.width - 32
            height: root.contentItem ? root.contentItem.implicitHeight : 0
            sourceComponent: {
                switch (root.kind) {
                case "capturing": return hudView
                case "transcribing": return transcribingView
                case "rewriting": return rewritingView
                case "preview": return previewView
                case "inserted":
                    return root.viewModel.insertedAutomatically ? toastView : insertedView
                case "failed": return failedView
                case "microphoneNeeded": return microphoneView
                }
                return null
            }
        }
    }

    // The views reach `root` from inside their components. A Loader of Qt 6.4 cannot load bound
    // components (pragma ComponentBehavior: Bound), which would make these lookups qualified.
    // qmllint disable unqualified
    Component {
        id: hudView
        HUD {
            since: root.viewModel.since
            levels: root.viewModel.levels
        }
    }

    Component {
        id: transcribingView
        Text {
            textFormat: Text.PlainText
            text: qsTr("Transcribing…")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.body
            color: Theme.ink
        }
    }

    Component {
        id: rewritingView
        Text {
            textFormat: Text.PlainText
            text: qsTr("Rewriting…")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.body
            color: Theme.ink
        }
    }

    Component {
        id: previewView
        Preview {
            viewModel: root.viewModel
            text: root.viewModel.text
        }
    }

    Component {
        id: toastView
        UndoToast { viewModel: root.viewModel }
    }

    Component {
        id: insertedView
        Inserted { viewModel: root.viewModel }
    }

    Component {
        id: failedView
        Notice {
            viewModel: root.viewModel
            message: root.viewModel.text
        }
    }

    Component {
        id: microphoneView
        Notice {
            viewModel: root.viewModel
            message: qsTr("Microphone access is needed. Open Parlo from the tray → Setup → Microphone.")
        }
    }
    // qmllint enable unqualified
}
