// SPDX-License-Identifier: MIT
#pragma once

// While a run holds the window's thread it lets the window's events through at fixed points. The
// mouse and keyboard input that arrives meanwhile is dropped (a click or a key kept for later
// would act on the window once the run is over), except in a dialog that is up, and Escape asks
// to stop the run.

#include <functional>

#include <QObject>

namespace korva {

class RunInputGuard : public QObject {
public:
    // Watches the whole application from construction to destruction.
    explicit RunInputGuard(std::function<void()> onEscape);
    ~RunInputGuard() override;
    RunInputGuard(const RunInputGuard&) = delete;
    RunInputGuard& operator=(const RunInputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onEscape;
};

// Enter and Return press the focused button they are sent to, like Space; a button of the path
// box shows its focus by taking the highlight colour; Tab into radio buttons goes to the checked one.
class ButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace korva
