#pragma once

#include <list>
#include <memory>

namespace vemi {

// Walks the queue from the front, dropping the entries whose object (the
// weak member `object` of the entry) has gone, until it meets the entry of
// `target`; answers that entry's position, or the end when none holds it
// (then every gone entry was dropped).
template <class Entry, class T>
typename std::list<std::shared_ptr<Entry>>::iterator prune_until(std::list<std::shared_ptr<Entry>>& queue,
                                                                const std::shared_ptr<T>& target,
                                                                std::weak_ptr<T> Entry::*object)
{
    auto it = queue.begin();
    while (it != queue.end()) {
        const std::shared_ptr<T> held = ((**it).*object).lock();
        if (!held) {
            it = queue.erase(it);
            continue;
        }
        if (held == target)
            break;
        ++it;
    }
    return it;
}

} // namespace vemi
