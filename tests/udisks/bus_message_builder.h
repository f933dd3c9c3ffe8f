#pragma once
// Writing D-Bus containers with sd-bus in a few words: the shapes UDisks2 answers with.

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <string>
#include <vector>

namespace wl::test {

inline void Open(sd_bus_message* m, char type, const char* contents) {
    ASSERT_GE(sd_bus_message_open_container(m, type, contents), 0);
}
inline void Close(sd_bus_message* m) {
    ASSERT_GE(sd_bus_message_close_container(m), 0);
}
// A NUL-terminated byte string (ay), as UDisks2 gives paths.
inline void ByteString(sd_bus_message* m, const std::string& text) {
    ASSERT_GE(sd_bus_message_append_array(m, 'y', text.c_str(), text.size() + 1), 0);
}
inline void ByteStrings(sd_bus_message* m, const std::vector<std::string>& texts) {
    Open(m, 'a', "ay");
    for (const std::string& text : texts) {
        ByteString(m, text);
    }
    Close(m);
}
// One entry of a{sv}.
template <typename Write>
void Property(sd_bus_message* m, const char* name, const char* signature, Write write) {
    Open(m, 'e', "sv");
    ASSERT_GE(sd_bus_message_append(m, "s", name), 0);
    Open(m, 'v', signature);
    write();
    Close(m);
    Close(m);
}
// One entry of a{sa{sv}}.
template <typename Write>
void Interface(sd_bus_message* m, const char* name, Write properties) {
    Open(m, 'e', "sa{sv}");
    ASSERT_GE(sd_bus_message_append(m, "s", name), 0);
    Open(m, 'a', "{sv}");
    properties();
    Close(m);
    Close(m);
}
// One entry of a{oa{sa{sv}}}.
template <typename Write>
void Object(sd_bus_message* m, const char* path, Write interfaces) {
    Open(m, 'e', "oa{sa{sv}}");
    ASSERT_GE(sd_bus_message_append(m, "o", path), 0);
    Open(m, 'a', "{sa{sv}}");
    interfaces();
    Close(m);
    Close(m);
}

inline constexpr const char* kBlockInterface = "org.freedesktop.UDisks2.Block";
inline constexpr const char* kFilesystemInterface = "org.freedesktop.UDisks2.Filesystem";
inline constexpr const char* kDriveInterface = "org.freedesktop.UDisks2.Drive";

}  // namespace wl::test
