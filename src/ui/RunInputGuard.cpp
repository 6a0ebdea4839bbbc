// SPDX-License-Identifier: MIT
#include "ui/RunInputGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsColorizeEffect>
#include <QKeyEvent>
#include <QRadioButton>
#include <QToolButton>

namespace korva {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool isEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

RunInputGuard::RunInputGuard(std::function<void()> onEscape)
    : m_onEscape(std::move(onEscape))
{
    QCoreApplication::instance()->installEventFilter(this);
}

RunInputGuard::~RunInputGuard()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool RunInputGuard::eventFilter(QObject*, QEvent* event)
{
    if (!isInput(event->type()) || QApplication::activeModalWidget() != nullptr)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && m_onEscape)
            m_onEscape();
    }
    return true;
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr)
        return false;
    if (event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    // Tab into a group of radio buttons lands on its checked button, as arrows then move from it.
    if (auto* radio = qobject_cast<QRadioButton*>(button); radio != nullptr && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (!radio->isChecked() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (QRadioButton* sibling :
                 radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
                if (sibling->isChecked() && sibling->autoExclusive() && sibling->isEnabled()) {
                    sibling->setFocus(reason);
                    return false;
                }
            }
        }
    }
    // The path box draws its buttons as bare icons, without a focus frame.
    if (qobject_cast<QToolButton*>(button) != nullptr) {
        if (event->type() == QEvent::FocusIn) {
            auto* effect = new QGraphicsColorizeEffect(button);
            effect->setColor(button->palette().color(QPalette::Highlight));
            button->setGraphicsEffect(effect);
        } else if (event->type() == QEvent::FocusOut) {
            button->setGraphicsEffect(nullptr);
        }
    }
    return false;
}

} // namespace korva
