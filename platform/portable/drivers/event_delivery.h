#pragma once
// What a driver does with a native event that the layer could not take.

#include <optional>

namespace portable::drivers {

// Hands event to deliver, which reports it to the layer. Where the layer throws (it ran out
// of memory), the event is kept in pending, to come again at the driver's next look
// instead of being lost, and the exception goes on to the program.
template <typename Event, typename Deliver>
void DeliverOrKeep(const Event& event, std::optional<Event>& pending, Deliver deliver)
{
    try {
        deliver(event);
    } catch (...) {
        pending = event;
        throw;
    }
}

}  // namespace portable::drivers
