#include "platform/desktop/doubleclicks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace tarvix::desktop {
namespace {

class TDoubleClickFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (!widget)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(Event);
        // A press a widget leaves goes on to its parents: the widget it reached first was clicked.
        if (Event == FLast && mouse->timestamp() == FLastTime)
            return false;
        FLast = Event;
        FLastTime = mouse->timestamp();
        if (type == QEvent::MouseButtonPress || FPressed == widget) {
            FPressed = widget;
            return false;
        }
        // The toolkit gave the focus for the double click already.
        QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(),
            mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        press.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(widget, &press);
        return true;
    }

private:
    QPointer<QWidget> FPressed;
    const QEvent* FLast = nullptr;
    quint64 FLastTime = 0;
};

} // namespace

void KeepDoubleClicksOnOneWidget(QApplication& App)
{
    App.installEventFilter(new TDoubleClickFilter(&App));
}

} // namespace tarvix::desktop
