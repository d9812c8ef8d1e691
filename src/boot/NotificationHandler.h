#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace updraft {

// One subscriber of the notification centre: a callback taking the sender and an argument,
// with an identity that says which subscription it is. Two handlers are equal when they call
// the same method on the same target object, so a handler built afresh removes the earlier one:
//
//   center.AddObserver(NotificationHandler::method<&PushStart::onGameReady>(*this), "Game.Ready");
//   center.RemoveObserver(NotificationHandler::method<&PushStart::onGameReady>(*this), "Game.Ready");
//
// A lambda has no method of its own: it is named by an explicit target and key instead.
class NotificationHandler {
public:
    // The sender is the posting object's address (null for a post without sender); `e` is
    // empty when the post carries no argument.
    using Callback = std::function<void(const void* sender, const std::any& e)>;

    // The null handler, which the centre refuses with a log line.
    NotificationHandler() = default;

    // `Method` of `target`, a member function taking (const void* sender, const std::any& e).
    template <auto Method, class Target>
    static NotificationHandler method(Target& target) {
        return NotificationHandler(&target, &methodTag<Method>, {},
                                   [&target](const void* sender, const std::any& e) { (target.*Method)(sender, e); });
    }
    // Any callable, equal to every handler made with the same target and key.
    static NotificationHandler keyed(const void* target, std::string key, Callback callback) {
        return NotificationHandler(target, nullptr, std::move(key), std::move(callback));
    }

    bool isNull() const { return !callback; }
    const void* target() const { return targetObject; }

    void operator()(const void* sender, const std::any& e) const { callback(sender, e); }
    // Same target and same method (or key); the callbacks themselves are not compared.
    bool operator==(const NotificationHandler& other) const {
        return targetObject == other.targetObject && methodId == other.methodId && key == other.key;
    }

private:
    // One address per member function: the identity of the method a handler calls.
    template <auto Method>
    static inline const char methodTag = 0;

    NotificationHandler(const void* target, const void* method, std::string methodKey, Callback call)
        : targetObject(target), methodId(method), key(std::move(methodKey)), callback(std::move(call)) {}

    const void* targetObject = nullptr;
    const void* methodId = nullptr;
    std::string key;
    Callback callback;
};

} // namespace updraft
