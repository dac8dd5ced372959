pragma Singleton
import QtQuick
import QtQuick.Controls

// The one way screens open other screens and show transient messages. KestrinApp (or a
// test's host window) sets `stack` and `messageBar` when it is created.
QtObject {
    property StackView stack: null
    property Item messageBar: null
    // The application window, for closing it once the user agreed to lose the current screen.
    property Window window: null

    // Whether the leave being asked about closes the window (rather than popping the screen),
    // and whether the user has already agreed to that.
    property bool _leaveClosesWindow: false
    property bool _windowCloseAgreed: false

    // Pushes `component` (a Component whose root is the screen) with its properties.
    function push(component, properties) {
        return stack.push(component, properties === undefined ? {} : properties)
    }

    // Puts `component` in place of the current screen, as push does.
    function replace(component, properties) {
        return stack.replace(component, properties === undefined ? {} : properties)
    }

    // Leaves the current screen. A screen that would lose something declares
    // `function confirmLeave()`: it returns true to let go at once, or false after asking the
    // user, and then calls `leave()` itself once the user has agreed.
    function back() {
        if (stack.depth <= 1)
            return
        _leaveClosesWindow = false
        const page = stack.currentItem
        if (page && typeof page.confirmLeave === "function" && !page.confirmLeave())
            return
        stack.pop()
    }

    function leave() {
        if (_leaveClosesWindow) {
            _leaveClosesWindow = false
            _windowCloseAgreed = true
            if (window)
                window.close()
            return
        }
        if (stack.depth > 1)
            stack.pop()
    }

    // Asked when the window is about to close: the current screen may ask first, as for back(),
    // and then the window closes through leave().
    function mayCloseWindow() {
        if (_windowCloseAgreed || !stack)
            return true
        const page = stack.currentItem
        if (page && typeof page.confirmLeave === "function") {
            _leaveClosesWindow = true
            if (!page.confirmLeave())
                return false
            _leaveClosesWindow = false
        }
        return true
    }

    function showMessage(text) {
        if (messageBar)
            messageBar.show(text)
    }
}
