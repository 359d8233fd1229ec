// The standard edit class: one line of text in a line editor of the toolkit,
// kept inside the control's window.

#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/embedded_behaviour.h"
#include "platform/brush.h"
#include "platform/region.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPalette>

namespace vemi::platform {
namespace {

// Puts a QLineEdit inside the host widget and answers edit messages by querying or driving that
// field. The host's text and style are copied into the field at construction and on text_changed;
// user edits flow back into the notify target's text.
class edit_behaviour final : public embedded_behaviour
{
public:
    // m_line is read back from the host's focus proxy after the base has been built with the new
    // field, so the cast assumes the base installs that field as the proxy.
    explicit edit_behaviour(host_widget& host)
        : embedded_behaviour(host, new QLineEdit(&host)), m_line(static_cast<QLineEdit*>(host.focusProxy()))
    {
        m_line->setFrame(false);
        // Kept so that every colour query starts from the default palette, which drops colours
        // left by an earlier answer.
        m_default_palette = m_line->palette();
        m_line->setText(QString::fromStdWString(host.text));
        apply_style(host.style);
        m_line->installEventFilter(this);
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            // When there is no notify target, the edit is neither copied back nor reported.
            if (host_widget* target = notify_target()) {
                target->text = text.toStdWString();
                notify_command(*target, en::change);
            }
        });
    }

    // The field sits inside the non-client border.
    void layout(host_widget& host) override
    {
        embedded_behaviour::layout(host);
        const int nc = edit_border_width(host.style, host.ex_style);
        // With a client edge, a 100x20 host places the field at (2,2) with size 96x16. The max
        // calls keep hosts smaller than the border from producing negative sizes.
        m_line->setGeometry(nc, nc, std::max(0, host.width() - 2 * nc), std::max(0, host.height() - 2 * nc));
    }

    std::optional<lresult> handle(host_widget& host, message& msg) override
    {
        switch (msg.number) {
        case wm::erase_background:
            // Answering 1 reports the background as handled without drawing it; the field paints
            // its own area.
            return 1;
        case wm::paint:
            // The border is drawn by delivering WM_NCPAINT on the same dc before the colours are
            // asked. Without a dc nothing is painted.
            if (msg.paint_dc) {
                message nc = host.make_message(wm::nc_paint, 1, 0);
                nc.paint_dc = msg.paint_dc;
                host.deliver(nc);
                ask_colours(host, *msg.paint_dc);
            }
            return 0;
        case wm::nc_paint:
            if (msg.paint_dc)
                paint_border(host, *msg.paint_dc);
            return 0;
        case em::get_password_char:
            // Any password style reports '*', whatever the field displays.
            return (host.style & es::password) ? lresult(L'*') : 0;
        case wm::set_font:
            // w carries a pointer to a font, or 0 to return to the default. The layout is then
            // recomputed.
            host.window_font = msg.w ? std::optional<font>(*reinterpret_cast<const font*>(msg.w)) : std::nullopt;
            layout(host);
            return 0;
        case wm::get_dialog_code: {
            lresult code = dlgc::has_set_sel | dlgc::want_chars | dlgc::want_arrows;
            // With the want-return style, Enter is claimed too, so the dialog does not treat it as
            // a default-button press.
            if (host.style & es::want_return)
                code |= dlgc::want_message;
            return code;
        }
        case wm::set_focus:
            m_line->setFocus(Qt::OtherFocusReason);
            return 0;
        // A negative start clears the selection. An end that is negative or past the text becomes
        // its length, and start is clamped to it. With text length 5, set_sel(2, -1) selects 2..5.
        // A start beyond end gives a negative length, which selects backwards, e.g. (4, 1) selects
        // 1..4.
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
            // With no selection, both ends are the cursor position. Each out-pointer is written
            // only when given, and the packed pair is returned as well.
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
            // Keeps host.style in step with the field so later style reads agree.
            host.style = msg.w ? (host.style | es::read_only) : (host.style & ~es::read_only);
            m_line->setReadOnly(msg.w != 0);
            return 1;
        case em::limit_text:
            // 0 restores the default limit of 32767.
            m_line->setMaxLength(msg.w == 0 ? 32767 : int(msg.w));
            return 0;
        case em::scroll_caret:
            // The field keeps its cursor in view; moving the cursor would
            // drop the selection.
            if (!m_line->hasSelectedText())
                m_line->setCursorPosition(m_line->cursorPosition());
            return 1;
        case em::char_from_pos: {
            const int index = m_line->cursorPositionAt(QPoint(get_x_lparam(msg.l), get_y_lparam(msg.l)));
            // The character index goes in the low half; the high half is always 0.
            return lresult(make_lparam(index, 0));
        }
        default:
            return std::nullopt;
        }
    }

    // Setting the text is a change too: EN_CHANGE follows every set_text.
    void text_changed(host_widget& host) override
    {
        // EN_CHANGE is sent after the quiet update, whatever the previous text was.
        quietly([&] { m_line->setText(QString::fromStdWString(host.text)); });
        notify_command(host, en::change);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        host_widget* target = notify_target();
        if (watched == m_line && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
            m_line->parentWidget()->update(); // the border shows the focus
        // A key pressed in the field reaches the window's handler first as
        // WM_KEYDOWN; a handler answering non-zero consumes it.
        if (watched == m_line && target && !target->is_destroying() && e->type() == QEvent::KeyPress) {
            // Delivering runs the window's handler, which may delete the field; the QPointer
            // detects that and the event is then swallowed.
            if (std::optional<message> m = target->translate(e); m && m->number == wm::key_down) {
                QPointer<QLineEdit> line(m_line);
                if (target->deliver(*m) != 0 || !line)
                    return true;
            }
        }
        // Focus notifications go out while the event still passes on (false), so the field handles
        // focus as usual.
        if (watched == m_line && target && !target->is_destroying()) {
            if (e->type() == QEvent::FocusIn)
                notify_command(*target, en::set_focus);
            else if (e->type() == QEvent::FocusOut)
                notify_command(*target, en::kill_focus);
        }
        return false;
    }

private:
    // The default border: a grey line on each side (a dark one inside it
    // with the client edge).
    static void paint_border(host_widget& host, dc& d)
    {
        const int nc = edit_border_width(host.style, host.ex_style);
        d.select_clip_region(nullptr);
        const int w = host.width(), h = host.height();
        // Each ring is four one-pixel strips. With nc = 2 on a 50x20 host, ring 0 traces the
        // rectangle 0..50 by 0..20 and ring 1 traces 1..49 by 1..19. Clipping is removed first so
        // the border area is not clipped away.
        for (int i = 0; i < nc; ++i) {
            const brush b = brush::solid(i == 0 ? rgb(160, 160, 160) : rgb(105, 105, 105));
            d.fill_rect({i, i, w - i, i + 1}, b);
            d.fill_rect({i, h - i - 1, w - i, h - i}, b);
            d.fill_rect({i, i, i + 1, h - i}, b);
            d.fill_rect({w - i - 1, i, w - i, h - i}, b);
        }
    }

    // WM_CTLCOLOREDIT on a dc at the field's origin, clipped to the field;
    // the answer becomes the field's base and text colours.
    void ask_colours(host_widget& host, dc& d)
    {
        const int nc = edit_border_width(host.style, host.ex_style);
        // The origin is shifted so the handler's coordinates start at the field; it is restored
        // after the query.
        const point old_origin = d.offset_viewport_org(nc, nc);
        const region field(rect{nc, nc, host.width() - nc, host.height() - nc});
        d.select_clip_region(&field);
        const std::optional<colorref> answer = ask_control_colour(host, wm::ctl_color_edit, d);
        // Read before the clip is removed. An empty box leaves the field's base and text
        // transparent.
        const rect box = d.clip_box();
        const colorref text = d.text_color();
        d.select_clip_region(nullptr);
        d.set_viewport_org(old_origin);

        QPalette palette = m_default_palette;
        // A colorref holds red in bits 0..7, green in 8..15 and blue in 16..23.
        const auto colour = [](colorref c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
        if (box.width() <= 0 || box.height() <= 0) {
            palette.setColor(QPalette::All, QPalette::Base, Qt::transparent);
            palette.setColor(QPalette::All, QPalette::Text, Qt::transparent);
        } else if (answer) {
            palette.setColor(QPalette::All, QPalette::Base, colour(*answer));
            palette.setColor(QPalette::All, QPalette::Text, colour(text));
        }
        // Compared first so an unchanged palette is not re-applied on every paint.
        if (palette != m_line->palette())
            m_line->setPalette(palette);
    }

    void apply_style(std::uint32_t style)
    {
        m_line->setReadOnly(style & es::read_only);
        m_line->setEchoMode(style & es::password ? QLineEdit::Password : QLineEdit::Normal);
        Qt::Alignment align = Qt::AlignLeft;
        // The low two style bits pick the alignment; any value other than centre or right aligns
        // left.
        if ((style & 3) == es::center)
            align = Qt::AlignHCenter;
        else if ((style & 3) == es::right)
            align = Qt::AlignRight;
        m_line->setAlignment(align | Qt::AlignVCenter);
    }

    QLineEdit* m_line; // a child of the host
    QPalette m_default_palette;
};

} // namespace

// The client edge (2 pixels) takes precedence over a plain border (1 pixel); with neither, the
// width is 0.
int edit_border_width(std::uint32_t style, std::uint32_t ex_style)
{
    if (ex_style & ws_ex::client_edge)
        return 2;
    return (style & ws::border) ? 1 : 0;
}

std::unique_ptr<control_behaviour> make_edit_behaviour(host_widget& host)
{
    return std::make_unique<edit_behaviour>(host);
}

} // namespace vemi::platform
