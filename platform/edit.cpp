// The standard edit class: one line of text in a line editor of the toolkit,
// kept inside the control's window.

#include "platform/control.h"
#include "platform/embedded_behaviour.h"

#include <QEvent>
#include <QLineEdit>

namespace vemi::platform {
namespace {

class edit_behaviour final : public embedded_behaviour
{
public:
    explicit edit_behaviour(host_widget& host)
        : embedded_behaviour(host, new QLineEdit(&host)), m_line(static_cast<QLineEdit*>(host.focusProxy()))
    {
        m_line->setFrame(false);
        m_line->setText(QString::fromStdWString(host.text));
        apply_style(host.style);
        m_line->installEventFilter(this);
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (host_widget* target = notify_target()) {
                target->text = text.toStdWString();
                notify_command(*target, en::change);
            }
        });
    }

    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        if (std::optional<lresult> r = handle_embedded_painting(msg))
            return r;
        switch (msg.number) {
        case wm::set_font:
            host.window_font = msg.w ? std::optional<font>(*reinterpret_cast<const font*>(msg.w)) : std::nullopt;
            layout(host);
            return 0;
        case wm::get_dialog_code: {
            lresult code = dlgc::has_set_sel | dlgc::want_chars | dlgc::want_arrows;
            if (host.style & es::want_return)
                code |= dlgc::want_message;
            return code;
        }
        case wm::set_focus:
            m_line->setFocus(Qt::OtherFocusReason);
            return 0;
        case em::set_sel: {
            const int length = int(m_line->text().size());
            int start = int(std::intptr_t(msg.w));
            int end = int(msg.l);
            if (start < 0) {
                m_line->deselect();
                return 0;
            }
            if (end < 0 || end > length)
                end = length;
            start = std::min(start, length);
            m_line->setSelection(start, end - start);
            return 0;
        }
        case em::get_sel: {
            int start = m_line->cursorPosition();
            int end = start;
            if (m_line->hasSelectedText()) {
                start = m_line->selectionStart();
                end = start + int(m_line->selectedText().size());
            }
            if (msg.w)
                *reinterpret_cast<std::uint32_t*>(msg.w) = std::uint32_t(start);
            if (msg.l)
                *reinterpret_cast<std::uint32_t*>(msg.l) = std::uint32_t(end);
            return lresult(make_lparam(start, end));
        }
        case em::set_read_only:
            host.style = msg.w ? (host.style | es::read_only) : (host.style & ~es::read_only);
            m_line->setReadOnly(msg.w != 0);
            return 1;
        case em::limit_text:
            m_line->setMaxLength(msg.w == 0 ? 32767 : int(msg.w));
            return 0;
        case em::scroll_caret:
            m_line->setCursorPosition(m_line->cursorPosition());
            return 1;
        case em::char_from_pos: {
            const int index = m_line->cursorPositionAt(QPoint(get_x_lparam(msg.l), get_y_lparam(msg.l)));
            return lresult(make_lparam(index, 0));
        }
        default:
            return std::nullopt;
        }
    }

    // Setting the text is a change too: EN_CHANGE follows every set_text.
    void text_changed(host_widget& host) override
    {
        quietly([&] { m_line->setText(QString::fromStdWString(host.text)); });
        notify_command(host, en::change);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        host_widget* target = notify_target();
        if (watched == m_line && target && !target->is_destroying()) {
            if (e->type() == QEvent::FocusIn)
                notify_command(*target, en::set_focus);
            else if (e->type() == QEvent::FocusOut)
                notify_command(*target, en::kill_focus);
        }
        return false;
    }

private:
    void apply_style(std::uint32_t style)
    {
        m_line->setReadOnly(style & es::read_only);
        m_line->setEchoMode(style & es::password ? QLineEdit::Password : QLineEdit::Normal);
        Qt::Alignment align = Qt::AlignLeft;
        if ((style & 3) == es::center)
            align = Qt::AlignHCenter;
        else if ((style & 3) == es::right)
            align = Qt::AlignRight;
        m_line->setAlignment(align | Qt::AlignVCenter);
    }

    QLineEdit* m_line; // a child of the host
};

} // namespace

std::unique_ptr<control_behaviour> make_edit_behaviour(host_widget& host)
{
    return std::make_unique<edit_behaviour>(host);
}

} // namespace vemi::platform
