/*
 * Builds toolkit key and mouse events from virtual-key codes and screen points, and sends them at
 * once to the widget that real input would reach. Keys go to the keyboard grabber, else the focus
 * widget, else the active window. Mouse input goes to the mouse grabber, else the widget under the
 * point. hold and release_held only change the held-key table that input::is_key_down reads, and
 * send no event.
 */
#include "platform/input_simulation.h"

#include "platform/key_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace vemi::platform::simulate {
namespace {

QWidget* key_target()
{
    if (QWidget* w = QWidget::keyboardGrabber())
        return w;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

QWidget* mouse_target(const QPoint& global)
{
    if (QWidget* w = QWidget::mouseGrabber())
        return w;
    return QApplication::widgetAt(global);
}

} // namespace

void key(int virtual_key, bool down)
{
    QWidget* target = key_target();
    if (!target)
        return;
    const toolkit_key k = toolkit_from_virtual_key(virtual_key);
    // A code that the key table cannot map to a toolkit key is dropped without an event.
    if (k.key == 0)
        return;
    // Only Return, Escape, Space, digits and letters carry text. Letters come out in lower case,
    // as when typed unshifted: vk 'A' gives Key_A with text "a". Every other key carries empty
    // text.
    QString text;
    if (k.key == Qt::Key_Return)
        text = QStringLiteral("\r");
    else if (k.key == Qt::Key_Escape)
        text = QString(QChar(27));
    else if (k.key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if ((k.key >= Qt::Key_0 && k.key <= Qt::Key_9))
        text = QString(QChar(k.key));
    else if (k.key >= Qt::Key_A && k.key <= Qt::Key_Z)
        text = QString(QChar(k.key)).toLower();
    // The keypad flag from the table is the only modifier given; keys held through hold do not
    // show up in the event.
    const Qt::KeyboardModifiers modifiers = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

void key_press(int virtual_key)
{
    key(virtual_key, true);
    key(virtual_key, false);
}

void mouse(mouse_action action, point screen)
{
    const QPoint global(screen.x, screen.y);
    QPointer<QWidget> target = mouse_target(global);
    if (!target)
        return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    // The button state starts from the real buttons, and the acted-on button is added on press and
    // removed on release. A move carries NoButton and the buttons as they are.
    Qt::MouseButtons held = QApplication::mouseButtons();
    switch (action) {
    case mouse_action::move:
        break;
    case mouse_action::left_down:
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
        held |= Qt::LeftButton;
        break;
    case mouse_action::left_up:
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        held &= ~Qt::MouseButtons(Qt::LeftButton);
        break;
    case mouse_action::right_down:
        type = QEvent::MouseButtonPress;
        button = Qt::RightButton;
        held |= Qt::RightButton;
        break;
    case mouse_action::right_up:
        type = QEvent::MouseButtonRelease;
        button = Qt::RightButton;
        held &= ~Qt::MouseButtons(Qt::RightButton);
        break;
    }
    // The event's local position is the screen point mapped into the target widget.
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void click(point screen)
{
    mouse(mouse_action::left_down, screen);
    mouse(mouse_action::left_up, screen);
}

void hold(int virtual_key, bool down) { record_held(virtual_key, down); }

void release_held() { clear_held(); }

} // namespace vemi::platform::simulate
