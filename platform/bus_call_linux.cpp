/*
 * Sends a D-Bus method call on sd-bus without waiting, and turns whatever comes back into a
 * BusReply for the caller's handler. The handler goes into a heap PendingCall that serves as the
 * async call's userdata. OnReply reads the reply's error into the answer, and the slot's destroy
 * callback frees the PendingCall. A call that fails before it is sent is answered at once through
 * AnswerAtOnce.
 */
#include "platform/bus_call_linux.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace wl {
namespace {

// Puts the handler on the heap, so that its address can travel through sd-bus as userdata until
// the reply or the slot's end.
struct PendingCall {
    BusReplyHandler handler;
};

int OnReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
    // Takes no reference on the reply: answer.message is only valid while the handler runs.
    auto* pending = static_cast<PendingCall*>(userdata);
    BusReply answer;
    answer.message = reply;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        answer.errorName = error->name != nullptr ? error->name : "";
        answer.errorMessage = error->message != nullptr ? error->message : "";
        // A reply error with no name still has to fail ok(), which tests only for an empty name,
        // so it gets a generic name.
        if (answer.errorName.empty()) {
            answer.errorName = "org.freedesktop.DBus.Error.Failed";
        }
    }
    pending->handler(answer);
    return 0;
}

void FreePendingCall(void* userdata) {
    delete static_cast<PendingCall*>(userdata);
}

// The negative errno from sd-bus picks the error name. For example, -EINVAL, as from a malformed
// object path, becomes UnknownObject; every other code becomes Disconnected. The message is
// strerror of the positive code.
void AnswerAtOnce(const BusReplyHandler& handler, int error) {
    BusReply answer;
    answer.errorName = error == -EINVAL ? "org.freedesktop.DBus.Error.UnknownObject"
                                        : "org.freedesktop.DBus.Error.Disconnected";
    answer.errorMessage = std::strerror(-error);
    handler(answer);
}

}  // namespace

void StartBusCall(sd_bus* bus, const BusCall& call, BusReplyHandler handler) {
    sd_bus_message* message = nullptr;
    // An id that is no object path at all names nothing there is.
    int result =
        sd_bus_message_new_method_call(bus, &message, call.destination.c_str(), call.path.c_str(),
                                       call.interface.c_str(), call.member.c_str());
    if (result >= 0) {
        result = sd_bus_message_set_allow_interactive_authorization(message, call.interactive);
    }
    if (result >= 0 && call.appendArguments) {
        result = call.appendArguments(message);
    }
    // Allocated even when building the message has already failed. The failure path below then
    // moves the handler out again before deleting it.
    auto* pending = new PendingCall{std::move(handler)};
    sd_bus_slot* slot = nullptr;
    if (result >= 0) {
        result = sd_bus_call_async(bus, &slot, message, OnReply, pending, call.timeoutUsec);
    }
    // Drops this function's own reference on every path, including when creation failed and the
    // message is null.
    sd_bus_message_unref(message);
    if (result < 0) {
        // Moved out before the delete, so the handler can still be called after its holder is
        // gone.
        const BusReplyHandler failed = std::move(pending->handler);
        delete pending;
        AnswerAtOnce(failed, result);
        return;
    }
    // The slot lives as long as the call does, and frees the handler with itself.
    sd_bus_slot_set_destroy_callback(slot, FreePendingCall);
    // A floating slot is owned by the bus connection. The unref that follows drops only this
    // function's reference, and the call stays pending.
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
}

// Count 0 writes an empty array. The sd-bus result is returned as is, so a negative value stops
// StartBusCall before sending.
int AppendNoOptions(sd_bus_message* message) {
    return sd_bus_message_append(message, "a{sv}", 0);
}

}  // namespace wl
