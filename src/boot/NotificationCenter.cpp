/*
 * Keeps a table from notification name to sender key to a shared handler list, and runs the
 * handlers directly inside the post. Adding and removing both obtain their list from
 * writableList(), which consults the walk counts that deliver() keeps in _invoking and swaps in a
 * copy when the list is in use. A post reaches deliver() once for its sender, if it has one, and
 * once for the any-sender key. Removing leaves empty lists behind, which stay in the table until
 * Clean() is called. The NotificationExtensions methods only forward to the single centre.
 */
#include "NotificationCenter.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <string>

namespace updraft {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter center;
    return center;
}

// The table slot is pointed at the copy, while the running delivery keeps the old list alive
// through its own shared_ptr. The copy is not in _invoking, so a second change during the same
// delivery edits it directly instead of copying again.
NotificationCenter::HandlerList& NotificationCenter::writableList(SenderMap& senders, const void* key) {
    std::shared_ptr<HandlerList>& list = senders[key];
    if (!list)
        list = std::make_shared<HandlerList>();
    else if (_invoking.contains(list.get()))
        list = std::make_shared<HandlerList>(*list);
    return *list;
}

void NotificationCenter::AddObserver(const NotificationHandler& handler, std::string_view notificationName,
                                     const void* sender) {
    if (handler.isNull()) {
        logError("Can't add a null event handler for notification, " + std::string(notificationName));
        return;
    }
    if (notificationName.empty()) {
        logError("Can't observe an unnamed notification");
        return;
    }
    auto entry = _table.find(notificationName);
    if (entry == _table.end()) entry = _table.emplace(std::string(notificationName), SenderMap{}).first;
    SenderMap& senders = entry->second;
    const void* key = keyFor(sender);
    // The duplicate test comes before writableList(), so subscribing the same handler again
    // neither changes nor copies a list that is being delivered.
    if (auto existing = senders.find(key);
        existing != senders.end() && existing->second &&
        std::find(existing->second->begin(), existing->second->end(), handler) != existing->second->end())
        return;
    writableList(senders, key).push_back(handler);
}

void NotificationCenter::RemoveObserver(const NotificationHandler& handler, std::string_view notificationName,
                                        const void* sender) {
    if (handler.isNull()) {
        logError("Can't remove a null event handler for notification, " + std::string(notificationName));
        return;
    }
    if (notificationName.empty()) {
        logError("A notification name is required to stop observation");
        return;
    }
    auto entry = _table.find(notificationName);
    if (entry == _table.end()) return;
    SenderMap& senders = entry->second;
    const void* key = keyFor(sender);
    auto existing = senders.find(key);
    if (existing == senders.end() || !existing->second) return;
    // An index rather than an iterator: writableList() may replace the list by a copy, and an
    // iterator would still point into the old one. The copy keeps the order, so with handlers A,
    // B, C the index 1 found for B also erases B from the copy.
    auto position = std::find(existing->second->begin(), existing->second->end(), handler) - existing->second->begin();
    if (position == static_cast<std::ptrdiff_t>(existing->second->size())) return;
    HandlerList& list = writableList(senders, key);
    // An emptied list stays under its key, so hasEntry() remains true and observerCount() gives 0
    // until Clean() runs.
    list.erase(list.begin() + position);
}

void NotificationCenter::PostNotification(std::string_view notificationName, const void* sender, const std::any& e) {
    if (notificationName.empty()) {
        logError("A notification name is required");
        return;
    }
    if (!_table.contains(notificationName)) return;
    // Observers of this sender first, then those of any sender.
    if (sender) deliver(notificationName, sender, sender, e);
    // The centre's own address is the any-sender key, but the handlers still receive the real
    // sender, or null when the post has none.
    deliver(notificationName, this, sender, e);
}

void NotificationCenter::deliver(std::string_view notificationName, const void* key, const void* sender,
                                 const std::any& e) {
    // Looked up afresh: an earlier delivery's handlers may have cleaned the table.
    auto entry = _table.find(notificationName);
    if (entry == _table.end()) return;
    auto found = entry->second.find(key);
    if (found == entry->second.end() || !found->second) return;
    // Held here, so the list outlives a Clean or a copy-on-write during its delivery.
    std::shared_ptr<const HandlerList> list = found->second;
    // Counts this walk for as long as the scope lasts, also when a handler throws. If a handler
    // posts the same name again and the list is unchanged, the count goes 1, 2, 1, 0, so the end
    // of the inner walk does not expose the outer one to changes. Being declared after the
    // shared_ptr, it is destroyed first: the address leaves _invoking before the list can be freed
    // and its address reused.
    struct Invoking {
        std::map<const HandlerList*, int>& lists;
        const HandlerList* list;
        Invoking(std::map<const HandlerList*, int>& all, const HandlerList* walked) : lists(all), list(walked) {
            ++lists[list];
        }
        ~Invoking() {
            if (--lists[list] == 0) lists.erase(list);
        }
    } invoking{_invoking, list.get()};
    // A handler that removes itself here changes a copy, so neither the size nor the callback now
    // running is disturbed.
    for (size_t i = 0; i < list->size(); ++i) (*list)[i](sender, e);
}

// Works from copied names and keys and looks each one up again, so erasing does not invalidate the
// loops. A list with handlers is kept; a name goes only once its last sender key has gone.
void NotificationCenter::Clean() {
    std::vector<std::string> names;
    for (auto& [name, senders] : _table) names.push_back(name);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        auto entry = _table.find(*name);
        if (entry == _table.end()) continue;
        SenderMap& senders = entry->second;
        std::vector<const void*> keys;
        for (auto& [key, list] : senders) keys.push_back(key);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            auto found = senders.find(*key);
            if (found != senders.end() && (!found->second || found->second->empty())) senders.erase(found);
        }
        if (senders.empty()) _table.erase(entry);
    }
}

bool NotificationCenter::hasEntry(std::string_view notificationName) const { return _table.contains(notificationName); }

// Counts one key only: a null sender gives the any-sender handlers and leaves out those bound to a
// particular sender.
size_t NotificationCenter::observerCount(std::string_view notificationName, const void* sender) const {
    auto entry = _table.find(notificationName);
    if (entry == _table.end()) return 0;
    auto found = entry->second.find(keyFor(sender));
    return found == entry->second.end() || !found->second ? 0 : found->second->size();
}

void NotificationExtensions::PostNotification(const void* obj, std::string_view notificationName) {
    NotificationCenter::instance().PostNotification(notificationName, obj, {});
}

void NotificationExtensions::PostNotification(const void* obj, std::string_view notificationName, const std::any& e) {
    NotificationCenter::instance().PostNotification(notificationName, obj, e);
}

void NotificationExtensions::AddObserver(const void*, const NotificationHandler& handler,
                                         std::string_view notificationName) {
    NotificationCenter::instance().AddObserver(handler, notificationName, nullptr);
}

void NotificationExtensions::AddObserver(const void*, const NotificationHandler& handler,
                                         std::string_view notificationName, const void* sender) {
    NotificationCenter::instance().AddObserver(handler, notificationName, sender);
}

void NotificationExtensions::RemoveObserver(const void*, const NotificationHandler& handler,
                                            std::string_view notificationName) {
    NotificationCenter::instance().RemoveObserver(handler, notificationName, nullptr);
}

void NotificationExtensions::RemoveObserver(const void*, const NotificationHandler& handler,
                                            std::string_view notificationName, const void* sender) {
    NotificationCenter::instance().RemoveObserver(handler, notificationName, sender);
}

} // namespace updraft
