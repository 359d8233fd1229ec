#include "platform/tooltip.h"

#include "platform/control_messages.h"
#include "platform/host_widget.h"
#include "platform/message_queue.h"
#include "platform/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QToolTip>

#include <algorithm>

namespace vemi::platform {
namespace {

// The tooltips whose tools the toolkit's tooltip events are checked against.
std::vector<tooltip*>& live_tooltips()
{
    static std::vector<tooltip*> list; // GUI thread
    return list;
}

// The toolkit's tip window while it shows, else null.
QLabel* shown_tip()
{
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::ToolTip && w->isVisible())
            if (auto* label = qobject_cast<QLabel*>(w))
                return label;
    return nullptr;
}

// Wraps the text of the tip shown now at `pixels` (the toolkit sizes a
// plain-text tip to its longest line).  A word wider than that widens the
// tip to hold it rather than being cut.
void limit_shown_width(int pixels)
{
    QLabel* tip = shown_tip();
    if (!tip || tip->width() <= pixels)
        return;
    const QFontMetrics metrics = tip->fontMetrics();
    const QString text = tip->text();
    int longest_line = 0;
    for (const QString& line : text.split(u'\n'))
        longest_line = std::max(longest_line, metrics.horizontalAdvance(line));
    int widest_word = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest_word = std::max(widest_word, metrics.horizontalAdvance(word));
    // Margins, indent and frame: what the tip adds around its text.
    const int frame = std::max(0, tip->width() - longest_line);
    const int width = std::max(pixels, widest_word + frame);
    if (tip->width() <= width)
        return;
    tip->setWordWrap(true);
    tip->resize(width, tip->heightForWidth(width));
}

// Turns the toolkit's "pointer rests here" events on a tool into the
// owner's text, shown beside the pointer.
class tooltip_filter final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        host_widget* host = host_of(qobject_cast<QWidget*>(watched));
        if (!host)
            return false;
        for (tooltip* t : live_tooltips()) {
            if (!t->active() || !t->has_tool(host->handle()))
                continue;
            const std::wstring text = t->text_for(host->handle());
            auto* help = static_cast<QHelpEvent*>(e);
            // A tip wrapped here goes: the toolkit keeps a shown tip as it is
            // when asked for the same text again.
            if (QLabel* before = shown_tip(); before && before->wordWrap())
                before->hide();
            if (text.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), QString::fromStdWString(text), host);
            if (!text.empty() && t->max_width() > 0)
                limit_shown_width(t->max_width());
            return true;
        }
        return false;
    }
};

void ensure_filter()
{
    static tooltip_filter* filter = nullptr;
    if (!filter && qApp) {
        filter = new tooltip_filter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

tooltip::~tooltip()
{
    auto& list = live_tooltips();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool tooltip::create(window_handle owner)
{
    if (!is_window(owner))
        return false;
    m_owner = owner;
    ensure_filter();
    if (std::find(live_tooltips().begin(), live_tooltips().end(), this) == live_tooltips().end())
        live_tooltips().push_back(this);
    return true;
}

bool tooltip::add_tool(window_handle tool)
{
    if (!m_owner || !is_window(tool))
        return false;
    if (!has_tool(tool))
        m_tools.push_back(tool);
    return true;
}

void tooltip::remove_tool(window_handle tool)
{
    m_tools.erase(std::remove(m_tools.begin(), m_tools.end(), tool), m_tools.end());
}

bool tooltip::has_tool(window_handle tool) const
{
    return std::find(m_tools.begin(), m_tools.end(), tool) != m_tools.end();
}

std::wstring tooltip::text_for(window_handle tool) const
{
    if (!m_owner || !has_tool(tool))
        return {};
    tooltip_text_request request;
    request.header.from = tool;
    request.header.id_from = std::uintptr_t(tool.value);
    request.header.code = ttn_need_text;
    host_widget* tool_host = find_host(tool);
    send(m_owner, wm::notify, wparam(tool_host ? tool_host->control_id : 0), lparam(&request));
    if (request.text_pointer)
        return request.text_pointer;
    // The buffer holds at most 79 characters and its terminator, whatever
    // the owner wrote.
    request.text[79] = 0;
    return request.text;
}

std::wstring tooltip::shown_text()
{
    return QToolTip::isVisible() ? QToolTip::text().toStdWString() : std::wstring();
}

rect tooltip::shown_rect()
{
    const QLabel* tip = shown_tip();
    if (!tip)
        return {};
    // The tip's own window: a tip has no frame (the offscreen platform
    // reports one for every window).
    const QRect r = tip->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace vemi::platform
