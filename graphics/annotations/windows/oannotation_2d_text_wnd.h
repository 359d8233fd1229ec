#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi::graphics {

class container_wnd;
class oannotation_2d_text;

// The editor of a text annotation: a small popup laid exactly over the drawn
// text.  Enter, Escape and the loss of the keyboard focus write its text
// back (commit) without closing it; the container's notifications 2820 to
// 2823 hide it, and the next double click replaces it.  The host fills in
// the edit box operations.  GUI thread only.
class oannotation_2d_text_wnd : public wnd
{
public:
    // A press of the text tool this soon after a commit, in the same
    // container and cell, belongs to that commit (seconds).
    static constexpr double commit_guard = 0.1;

    explicit oannotation_2d_text_wnd(std::shared_ptr<application> app);
    ~oannotation_2d_text_wnd() override;

    // Makes the dialog as an owned popup of the container's dialog and
    // attaches it without showing it; 0 when it cannot be made.
    virtual int create_editor(const std::shared_ptr<container_wnd>& container);
    // Puts the text in the edit box, focused and wholly selected.
    virtual void set_edit_text(const std::wstring& /*text*/) {}
    // The edit box's font: the face at `points` (weight 400).
    virtual void set_edit_font(const std::wstring& /*face*/, int /*points*/) {}

    void on_init() override;
    void on_destroy() override;

    void set_target(const std::shared_ptr<container_wnd>& container, int cell,
                    const std::shared_ptr<oannotation_2d_text>& annotation);
    // Writes `text` into the target annotation; when it changed the
    // container shows its page again.  The container is redrawn and the
    // commit time taken in every case.
    void commit(const std::wstring& text);
    // 0 when this press in (container, cell) follows a commit within
    // commit_guard seconds, else 1.
    int may_start_creation(const std::shared_ptr<container_wnd>& container, int cell) const;

    int get_cell() const { return m_cell; }
    int is_committed() const { return m_committed; }
    double get_commit_time() const { return m_commit_time; }

private:
    static int on_container_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                  std::intptr_t b);

    std::weak_ptr<oannotation_2d_text> m_annotation;
    std::weak_ptr<container_wnd> m_container;
    int m_cell = -1;
    int m_committed = 0;
    double m_commit_time = 0;
    int m_listening = 0;
};

} // namespace vemi::graphics
