// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"

#include <QWidget>
#if QT_CONFIG(accessibility)
#include <QAccessibleWidget>
#endif

namespace korva {

namespace {
#if QT_CONFIG(accessibility)
// Asked for each class of an object, the most derived first: a window of ours is a plain QWidget
// as far as Qt's meta-objects go.
QAccessibleInterface* windowRole(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType() || className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}
#endif
} // namespace

void InstallWindowRoles()
{
#if QT_CONFIG(accessibility)
    static const bool installed = [] {
        QAccessible::installFactory(windowRole);
        return true;
    }();
    (void)installed;
#endif
}

} // namespace korva
