// libsystemd, opened only for the desktops that talk D-Bus.
#include "platform/host/desktop/dbus/sd_bus_library.h"

#include "platform/host/desktop/host_library.h"

namespace taskherd::dbus {

namespace {

// Resolves the sd-bus part of libsystemd at run time into one process-wide table of pointers,
// which the other D-Bus code calls through. The table starts out all null and is filled by the
// open call, so sd_bus_library_open has to succeed before anything is called through libsystemd(),
// which only hands out the reference and opens nothing. sd_bus_vtable_start depends on the same
// order, because it copies a pointer out of the table.
SdBusLibrary table;

bool open_table() {
    SdBusLibrary& t = table;
    return library_open("libsystemd.so.0", {LIBRARY_SYMBOL(t, sd_bus_open_user),
                                            LIBRARY_SYMBOL(t, sd_bus_flush_close_unref),
                                            LIBRARY_SYMBOL(t, sd_bus_get_unique_name),
                                            LIBRARY_SYMBOL(t, sd_bus_get_name_creds),
                                            LIBRARY_SYMBOL(t, sd_bus_creds_get_unique_name),
                                            LIBRARY_SYMBOL(t, sd_bus_creds_get_pid),
                                            LIBRARY_SYMBOL(t, sd_bus_creds_unref),
                                            LIBRARY_SYMBOL(t, sd_bus_call),
                                            LIBRARY_SYMBOL(t, sd_bus_process),
                                            LIBRARY_SYMBOL(t, sd_bus_wait),
                                            LIBRARY_SYMBOL(t, sd_bus_error_free),
                                            LIBRARY_SYMBOL(t, sd_bus_error_set),
                                            LIBRARY_SYMBOL(t, sd_bus_message_new_method_call),
                                            LIBRARY_SYMBOL(t, sd_bus_message_append),
                                            LIBRARY_SYMBOL(t, sd_bus_message_read),
                                            LIBRARY_SYMBOL(t, sd_bus_message_enter_container),
                                            LIBRARY_SYMBOL(t, sd_bus_message_exit_container),
                                            LIBRARY_SYMBOL(t, sd_bus_message_skip),
                                            LIBRARY_SYMBOL(t, sd_bus_message_get_sender),
                                            LIBRARY_SYMBOL(t, sd_bus_message_unref),
                                            LIBRARY_SYMBOL(t, sd_bus_reply_method_return),
                                            LIBRARY_SYMBOL(t, sd_bus_add_object_vtable),
                                            LIBRARY_SYMBOL(t, sd_bus_slot_unref),
                                            LIBRARY_SYMBOL(t, sd_bus_object_vtable_format)});
}

}  // namespace

bool sd_bus_library_open() {
    // The static local runs open_table once, on the first call, and keeps its result; a failed
    // open is therefore not tried again in this process.
    static const bool opened = open_table();
    return opened;
}

const SdBusLibrary& libsystemd() { return table; }

// Built by hand because the SD_BUS_VTABLE_START macro refers to sd_bus_object_vtable_format
// directly, which would need libsystemd at link time. Called before the library is open, it would
// yield a null format reference.
sd_bus_vtable sd_bus_vtable_start(uint64_t flags) {
    sd_bus_vtable start{};
    start.type = _SD_BUS_VTABLE_START;
    start.flags = flags;
    // The entry size tells libsystemd how far to step from one entry of the array to the next.
    start.x.start.element_size = sizeof(sd_bus_vtable);
    start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
    start.x.start.vtable_format_reference = table.sd_bus_object_vtable_format;
    return start;
}

}  // namespace taskherd::dbus
