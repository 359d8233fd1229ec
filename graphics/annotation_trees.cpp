/*
 * Gathers the items needed to copy a selection into one ordered list without duplicates, then
 * appends it to `out`. working_list holds the growing result and tests membership by pointer
 * identity, so each add is a linear search. One mode adds ancestors, the item and its subtree,
 * then linked annotations; the other climbs to each item's root and adds the whole tree once.
 */
#include "graphics/annotation_trees.h"

#include "graphics/annotation.h"

#include <algorithm>
#include <vector>

namespace vemi::graphics {
namespace {

using item_ptr = std::shared_ptr<item>;

struct working_list
{
    std::vector<item_ptr> items;

    bool holds(const item_ptr& i) const { return std::find(items.begin(), items.end(), i) != items.end(); }
    void add(const item_ptr& i)
    {
        if (i && !holds(i))
            items.push_back(i);
    }
    void add_ancestors(const item_ptr& i)
    {
        // Walks parent by parent up to the root, so the nearest parent is added first.
        for (item_ptr p = i->get_parent(); p; p = p->get_parent())
            add(p);
    }
    void add_subtree(const item_ptr& i)
    {
        std::list<item_ptr> below;
        i->collect_children(below, 0, 0);
        for (const item_ptr& c : below)
            add(c);
    }
};

} // namespace

void collect_annotation_trees(const std::list<std::shared_ptr<item>>& in, int holds_annotations,
                              std::list<std::shared_ptr<item>>& out)
{
    working_list l;
    if (holds_annotations) {
        for (const item_ptr& i : in) {
            // An item reached earlier through another input's subtree is skipped, along with its
            // ancestors and subtree.
            if (!i || l.holds(i))
                continue;
            l.add_ancestors(i);
            l.add(i);
            l.add_subtree(i);
        }
        for (const item_ptr& i : in) {
            if (!i)
                continue;
            std::list<std::shared_ptr<annotation>> referred;
            i->collect_links(referred);
            for (const std::shared_ptr<annotation>& r : referred) {
                // Linked annotations already collected, or null ones, add nothing.
                if (!r || l.holds(r))
                    continue;
                l.add_ancestors(r);
                l.add(r);
            }
        }
    } else {
        for (const item_ptr& i : in) {
            if (!i || l.holds(i))
                continue;
            item_ptr root = i;
            while (item_ptr p = root->get_parent())
                root = p;
            // Another input in the same tree has already brought in this whole tree.
            if (l.holds(root))
                continue;
            l.add(root);
            l.add_subtree(root);
        }
    }
    // Keeps the collected order and skips items that `out` already held before the call.
    for (const item_ptr& i : l.items)
        if (std::find(out.begin(), out.end(), i) == out.end())
            out.push_back(i);
}

} // namespace vemi::graphics
