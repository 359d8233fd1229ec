/*
 * Keeps the ordered records of a list widget's buttons and applies its show and push rules,
 * reporting each change to the window through optional hooks. Records come from append and leave
 * through remove or clear. sync shows the records of one support set, and set_pushed moves the
 * single pushed mark.
 */
#include "viewer/page/oviewer_widget_button_list.h"

#include "graphics/container_support_set.h"

namespace vemi {

toolbar_button_list::record toolbar_button_list::append(const set_ptr& set, const std::shared_ptr<void>& subject)
{
    // Set and subject must both be given or both be empty; for example, a set with no subject
    // returns null.
    if (!set != !subject)
        return nullptr;
    auto r = std::make_shared<toolbar_list_button>();
    r->set = set;
    r->subject = subject;
    // A record without a set is the special one; new records start hidden until the next sync that
    // changes the set.
    r->special = set ? 0 : 1;
    m_records.push_back(r);
    return r;
}

bool toolbar_button_list::contains(const set_ptr& set, const std::shared_ptr<void>& subject) const
{
    // Special records are skipped, so contains never reports the special button.
    for (const auto& r : m_records)
        if (!r->special && r->set.lock() == set && r->subject.lock() == subject)
            return true;
    return false;
}

void toolbar_button_list::remove(const set_ptr& set, const std::shared_ptr<void>& subject)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        const auto& r = *it;
        if (r->special || r->set.lock() != set || r->subject.lock() != subject)
            continue;
        // on_remove runs before the erase, so the hook still sees the record's control id.
        if (on_remove)
            on_remove(*r);
        m_records.erase(it);
        return;
    }
}

void toolbar_button_list::clear()
{
    for (const auto& r : m_records)
        if (on_remove)
            on_remove(*r);
    m_records.clear();
}

bool toolbar_button_list::sync(const set_ptr& set)
{
    // Passing the remembered set again does nothing and returns false; once the remembered set has
    // expired, sync(nullptr) does nothing either.
    if (set == m_current.lock())
        return false;
    for (const auto& r : m_records) {
        // Special records are shown, and the others only when their set is `set`; a null set hides
        // every non-special record.
        const int hidden = r->special || (set && r->set.lock() == set) ? 0 : 1;
        const bool changed = hidden != r->hidden;
        r->hidden = hidden;
        // on_show fires only for records whose hidden flag actually changed.
        if (changed && on_show)
            on_show(*r);
    }
    m_current = set;
    return true;
}

void toolbar_button_list::push(const record& r, int pushed)
{
    if (r->pushed == pushed)
        return;
    r->pushed = pushed;
    if (on_push)
        on_push(*r);
}

void toolbar_button_list::set_pushed(int flag, const void* subject)
{
    if (const auto now = pushed()) {
        // If the record already pushed is the wanted one, it stays pushed and no hook fires.
        if (!subject && now->special && flag)
            return;
        if (subject && !now->special && now->subject.lock().get() == subject)
            return;
        push(now, 0);
    }
    for (const auto& r : m_records) {
        // The scan stops at the first special record or at the first match; with no subject and
        // flag 0, every button ends up released.
        if (!subject && r->special) {
            if (flag)
                push(r, 1);
            return;
        }
        if (subject && !r->special && r->subject.lock().get() == subject) {
            push(r, 1);
            return;
        }
    }
}

int toolbar_button_list::shown_count() const
{
    int n = 0;
    for (const auto& r : m_records)
        n += r->hidden ? 0 : 1;
    return n;
}

toolbar_button_list::record toolbar_button_list::find_by_control(int id) const
{
    for (const auto& r : m_records)
        if (r->control_id == id && id != 0)
            return r;
    return nullptr;
}

toolbar_button_list::record toolbar_button_list::pushed() const
{
    for (const auto& r : m_records)
        if (r->pushed)
            return r;
    return nullptr;
}

} // namespace vemi
