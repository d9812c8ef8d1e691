#pragma once

#include "boot/NotificationHandler.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// The process-wide publish/subscribe hub: notifications are named, observers listen to a name
// from any sender or from one sender object. Main thread only.
//
// Observers may subscribe and unsubscribe while a notification is delivered, from inside their
// own handler too: a list being delivered is never changed, a change goes to a copy that later
// posts use. So a handler added during a delivery is not called by it, and one removed during
// it is still called if its turn has not come.
class NotificationCenter {
public:
    // The only instance, made on first use and kept for the whole process.
    static NotificationCenter& instance();

    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Subscribes `handler` to the name, for posts from `sender` only, or from any sender when
    // `sender` is null. A handler is subscribed at most once per name and sender.
    void AddObserver(const NotificationHandler& handler, std::string_view notificationName,
                     const void* sender = nullptr);
    // Undoes one subscription made with the same name and sender (null: the any-sender one).
    void RemoveObserver(const NotificationHandler& handler, std::string_view notificationName,
                        const void* sender = nullptr);
    // Calls, before returning, the observers of `sender` and then those of any sender.
    void PostNotification(std::string_view notificationName, const void* sender = nullptr, const std::any& e = {});
    // Drops the lists that unsubscriptions left empty, and names left without lists.
    void Clean();

    // For inspection: whether the name has an entry, and how many handlers listen to it from
    // `sender` (null: the any-sender subscriptions).
    bool hasEntry(std::string_view notificationName) const;
    size_t observerCount(std::string_view notificationName, const void* sender = nullptr) const;

private:
    using HandlerList = std::vector<NotificationHandler>;
    // Sender key to its handlers; the centre itself is the key of the any-sender subscriptions.
    using SenderMap = std::map<const void*, std::shared_ptr<HandlerList>>;

    NotificationCenter() = default;
    const void* keyFor(const void* sender) const { return sender ? sender : this; }
    // The list under the key, replaced by a copy first if it is being delivered.
    HandlerList& writableList(SenderMap& senders, const void* key);
    void deliver(std::string_view notificationName, const void* key, const void* sender, const std::any& e);

    std::map<std::string, SenderMap, std::less<>> _table;
    // The lists being delivered, with how many deliveries walk each (a handler may post the
    // same name again).
    std::map<const HandlerList*, int> _invoking;
};

// Short-hands on any object: a post names the object as its sender; an add or remove without
// a sender concerns the any-sender subscription (the object itself is not used).
class NotificationExtensions {
public:
    static void PostNotification(const void* obj, std::string_view notificationName);
    static void PostNotification(const void* obj, std::string_view notificationName, const std::any& e);
    static void AddObserver(const void* obj, const NotificationHandler& handler, std::string_view notificationName);
    static void AddObserver(const void* obj, const NotificationHandler& handler, std::string_view notificationName,
                            const void* sender);
    static void RemoveObserver(const void* obj, const NotificationHandler& handler, std::string_view notificationName);
    static void RemoveObserver(const void* obj, const NotificationHandler& handler, std::string_view notificationName,
                               const void* sender);
};

} // namespace updraft
