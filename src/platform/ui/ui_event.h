// A widget event: handlers bound by the game (a click, a change of value), called in the order
// they were added. Handlers may add or remove handlers, or hide the widget, while it is called.
#pragma once

#include <functional>
#include <vector>

namespace Kestrel::Engine {

template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    void AddListener(Handler handler) { handlers_.push_back(std::move(handler)); }
    void RemoveAllListeners() { handlers_.clear(); }
    std::size_t listenerCount() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        const std::vector<Handler> handlers = handlers_;  // a handler may change the list
        for (const Handler& h : handlers)
            if (h) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace Kestrel::Engine
