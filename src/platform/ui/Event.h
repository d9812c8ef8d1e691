#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace updraft {

// A list of handlers run in the order they were added, like a control's bound events.
// Handlers added while the event runs wait for its next run.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void addListener(Handler handler) { handlers.push_back(std::move(handler)); }
    void removeAllListeners() { handlers.clear(); }
    size_t listenerCount() const { return handlers.size(); }
    void invoke(Args... args) const {
        auto snapshot = handlers;
        for (auto& h : snapshot) h(args...);
    }

private:
    std::vector<Handler> handlers;
};

} // namespace updraft
