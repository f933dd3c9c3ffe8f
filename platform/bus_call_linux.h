#pragma once
// A D-Bus method call started on sd-bus and answered later through a handler, so that the one
// thread that owns the connection never waits on the other side.

#include <cstdint>
#include <functional>
#include <string>

struct sd_bus;
struct sd_bus_message;

namespace wl {

struct BusCall {
    std::string destination;
    std::string path;
    std::string interface;
    std::string member;
    // Lets polkit ask the user (through their authentication agent) before it answers.
    bool interactive = false;
    uint64_t timeoutUsec = 0;
    // Appends the arguments; none when empty.
    std::function<int(sd_bus_message*)> appendArguments;
};

// What came back: the reply, or the error's name and message.
struct BusReply {
    sd_bus_message* message = nullptr;
    std::string errorName;
    std::string errorMessage;
    bool ok() const { return errorName.empty(); }
};

using BusReplyHandler = std::function<void(const BusReply&)>;

// Starts the call; the handler runs inside sd_bus_process(), or never when the connection is
// dropped first. A call that cannot even be sent is answered at once as an error.
void StartBusCall(sd_bus* bus, const BusCall& call, BusReplyHandler handler);

// Appends an empty a{sv}: UDisks2's options where none are given.
int AppendNoOptions(sd_bus_message* message);

}  // namespace wl
