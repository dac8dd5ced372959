pragma Singleton
import QtQuick
import QtQuick.Controls

// The one way screens open other screens and show transient messages. KestrinApp (or a
// test's host window) sets `stack` and `messageBar` when it is created.
QtObject {
    property StackView stack: null
    property Item messageBar: null

    // Pushes `component` (a Component whose root is the screen) with its properties.
    function push(component, properties) {
        return stack.push(component, properties === undefined ? {} : properties)
    }

    // Leaves the current screen. A screen that would lose something declares
    // `function confirmLeave()`: it returns true to let go at once, or false after asking the
    // user, and then calls `leave()` itself once the user has agreed.
    function back() {
        if (stack.depth <= 1)
            return
        const page = stack.currentItem
        if (page && typeof page.confirmLeave === "function" && !page.confirmLeave())
            return
        stack.pop()
    }

    function leave() {
        if (stack.depth > 1)
            stack.pop()
    }

    function showMessage(text) {
        if (messageBar)
            messageBar.show(text)
    }
}
