import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Morvelo

// A number with minus and plus buttons and a typed field. Every change is clamped to
// [minimum, maximum] and reported through `edited(value)`; the owner stores it and feeds it
// back through `value`.
RowLayout {
    id: stepper

    property string label
    property real value
    property real minimum
    property real maximum
    property real step: 1
    property int decimals: 0
    property string suffix
    readonly property bool active: enabled && minimum < maximum
    signal edited(real value)

    spacing: 8
    opacity: active ? 1 : 0.45

    function textFor(v) {
        return decimals > 0 ? v.toFixed(decimals) : String(Math.round(v))
    }

    function report(v) {
        const clamped = Math.min(maximum, Math.max(minimum, v))
        edited(clamped)
        field.text = textFor(stepper.value)
    }

    // Text that is not a number keeps the current value.
    function commitText() {
        const parsed = Number(field.text.trim().replace(",", "."))
        report(field.text.trim() === "" || isNaN(parsed) ? value : parsed)
    }

    onValueChanged: if (!field.activeFocus) field.text = textFor(value)

    Label {
        Layout.fillWidth: true
        text: stepper.label
        elide: Text.ElideRight
    }
    RoundButton {
        objectName: "minusButton"
        flat: true
        enabled: stepper.active && stepper.value > stepper.minimum
        icon.source: "qrc:/qt/qml/Morvelo/icons/minus.svg"
        onClicked: stepper.report(stepper.value - stepper.step)
    }
    TextField {
        id: field
        objectName: "valueField"
        Layout.preferredWidth: 68
        horizontalAlignment: TextInput.AlignHCenter
        enabled: stepper.active
        text: stepper.textFor(stepper.value)
        validator: RegularExpressionValidator {
            regularExpression: stepper.minimum < 0 ? /[0-9.,-]*/ : /[0-9.,]*/
        }
        inputMethodHints: stepper.decimals > 0 ? Qt.ImhFormattedNumbersOnly : Qt.ImhDigitsOnly
        onAccepted: stepper.commitText()
        onActiveFocusChanged: if (!activeFocus) stepper.commitText()
    }
    RoundButton {
        objectName: "plusButton"
        flat: true
        enabled: stepper.active && stepper.value < stepper.maximum
        icon.source: "qrc:/qt/qml/Morvelo/icons/plus.svg"
        onClicked: stepper.report(stepper.value + stepper.step)
    }
    // Always there, so that the fields of a column of steppers line up.
    Label {
        Layout.minimumWidth: 56
        text: stepper.suffix
        color: AppTheme.colors.onSurfaceVariant
    }
}
