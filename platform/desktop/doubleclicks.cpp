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
        // Only the window system's click counts, which reaches the widget under the mouse first.
        // A widget that leaves it (a label, a disabled editor) has the toolkit hand copies of it
        // to its parents, which are no click of theirs, and events the program sends are none.
        if (!widget || !Event->spontaneous())
            return false;
        if (type == QEvent::MouseButtonPress || FPressed == widget) {
            FPressed = widget;
            return false;
        }
        FPressed = widget;
        // The toolkit gave the focus for the double click already.
        auto* mouse = static_cast<QMouseEvent*>(Event);
        QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(),
            mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        press.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(widget, &press);
        return true;
    }

private:
    QPointer<QWidget> FPressed;
};

} // namespace

void KeepDoubleClicksOnOneWidget(QApplication& App)
{
    App.installEventFilter(new TDoubleClickFilter(&App));
}

} // namespace tarvix::desktop
