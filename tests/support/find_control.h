#pragma once

#include <QWidget>
#include <QtGlobal>

namespace testing_support {

// A control of the window by its object name; a missing one ends the test
// program at once with its name (a renamed control is a broken form).
template <typename T>
T* Find(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no control %s", name);
    }
    return child;
}

}  // namespace testing_support
