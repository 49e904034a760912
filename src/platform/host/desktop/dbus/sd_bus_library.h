// libsystemd's sd-bus, opened when a D-Bus desktop (KWin, GNOME Shell) is
// tried: the functions this program calls, as a table of pointers.
#pragma once

#include <systemd/sd-bus.h>

namespace taskherd::dbus {

struct SdBusLibrary {
    decltype(&::sd_bus_open_user) sd_bus_open_user;
    decltype(&::sd_bus_flush_close_unref) sd_bus_flush_close_unref;
    decltype(&::sd_bus_get_unique_name) sd_bus_get_unique_name;
    decltype(&::sd_bus_get_name_creds) sd_bus_get_name_creds;
    decltype(&::sd_bus_creds_get_unique_name) sd_bus_creds_get_unique_name;
    decltype(&::sd_bus_creds_get_pid) sd_bus_creds_get_pid;
    decltype(&::sd_bus_creds_unref) sd_bus_creds_unref;
    decltype(&::sd_bus_call) sd_bus_call;
    decltype(&::sd_bus_process) sd_bus_process;
    decltype(&::sd_bus_wait) sd_bus_wait;
    decltype(&::sd_bus_error_free) sd_bus_error_free;
    decltype(&::sd_bus_error_set) sd_bus_error_set;
    decltype(&::sd_bus_message_new_method_call) sd_bus_message_new_method_call;
    decltype(&::sd_bus_message_append) sd_bus_message_append;
    decltype(&::sd_bus_message_read) sd_bus_message_read;
    decltype(&::sd_bus_message_enter_container) sd_bus_message_enter_container;
    decltype(&::sd_bus_message_exit_container) sd_bus_message_exit_container;
    decltype(&::sd_bus_message_skip) sd_bus_message_skip;
    decltype(&::sd_bus_message_get_sender) sd_bus_message_get_sender;
    decltype(&::sd_bus_message_unref) sd_bus_message_unref;
    decltype(&::sd_bus_reply_method_return) sd_bus_reply_method_return;
    decltype(&::sd_bus_add_object_vtable) sd_bus_add_object_vtable;
    decltype(&::sd_bus_slot_unref) sd_bus_slot_unref;
    const unsigned* sd_bus_object_vtable_format;
};

// Opens the library on the first call; false, then and later, when it is
// missing.
bool sd_bus_library_open();

// The table; filled only after sd_bus_library_open succeeded, which every
// holder of a bus did.
const SdBusLibrary& libsystemd();

// The first entry of an object's vtable, as SD_BUS_VTABLE_START(flags) gives
// it, naming the vtable format of the library that was opened.
sd_bus_vtable sd_bus_vtable_start(uint64_t flags);

}  // namespace taskherd::dbus
