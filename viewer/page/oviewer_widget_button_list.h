#pragma once

#include <functional>
#include <list>
#include <memory>

namespace vemi {

namespace graphics {
class container_support_set;
}

// One button of the tools or the 2D annotations widget: the special button
// (pick, select) or the button of one subject (a tool, an annotation type)
// of one support set, both held weakly.
struct toolbar_list_button
{
    int control_id = 0; // 0 while the button has no window
    std::weak_ptr<graphics::container_support_set> set;
    std::weak_ptr<void> subject;
    int special = 0;
    int hidden = 1;
    int pushed = 0;
};

// The buttons of a list widget in their order, with the rules that show the
// buttons of the current support set and push at most one button.  Changes
// reach the windows through the hooks (any may be empty).  GUI thread only.
class toolbar_button_list
{
public:
    using record = std::shared_ptr<toolbar_list_button>;
    using set_ptr = std::shared_ptr<graphics::container_support_set>;
    using hook = std::function<void(const toolbar_list_button&)>;

    // A new hidden record at the end: the special one with neither set nor
    // subject.  Null when only one of set and subject is given.
    record append(const set_ptr& set, const std::shared_ptr<void>& subject);
    // A record of that set and subject (the objects compared) exists.
    bool contains(const set_ptr& set, const std::shared_ptr<void>& subject) const;
    // Unlinks the first record of that set and subject (on_remove first).
    void remove(const set_ptr& set, const std::shared_ptr<void>& subject);
    // Removes every record (on_remove for each).
    void clear();

    // When `set` is not the remembered one: the special records and those
    // of `set` are shown, the others hidden; `set` is remembered.  True
    // when it changed.
    bool sync(const set_ptr& set);
    set_ptr current_set() const { return m_current.lock(); }

    // Pushes the record of `subject`; for no subject the special one when
    // `flag` is set, else none.  A pushed record that stays pushed is kept;
    // at most one record is pushed.
    void set_pushed(int flag, const void* subject);

    int shown_count() const;
    const std::list<record>& records() const { return m_records; }
    record find_by_control(int id) const;
    // The pushed record, or null.
    record pushed() const;

    hook on_show;   // hidden changed
    hook on_push;   // pushed changed
    hook on_remove; // the record is about to go

private:
    void push(const record& r, int pushed);

    std::list<record> m_records;
    std::weak_ptr<graphics::container_support_set> m_current;
};

} // namespace vemi
