#pragma once
// Acting on the modal window a test's step opens, from the event loop that window runs.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

namespace wl::test {

// Waits, on the event loop, for a modal window of type T and acts on it once. A window that never
// comes fails the test instead of hanging it, and the modal window that came instead is closed.
template <typename T>
void WhenModal(const std::function<void(T&)>& act, int attemptsLeft = 500) {
    QTimer::singleShot(10, [act, attemptsLeft] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(*window);
        } else if (attemptsLeft > 0) {
            WhenModal<T>(act, attemptsLeft - 1);
        } else {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came";
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
}

}  // namespace wl::test
