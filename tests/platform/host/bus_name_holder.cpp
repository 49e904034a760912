// Owns a well-known name on the session bus and offers nothing behind it, as
// a desktop without its scripting interface does: `bus_name_holder NAME`
// prints "ready" once the name is its own, then serves until it is ended.
#include <systemd/sd-bus.h>

#include <cstdio>

int main(int argc, char** argv) {
    sd_bus* bus = nullptr;
    if (argc != 2 || sd_bus_open_user(&bus) < 0 || sd_bus_request_name(bus, argv[1], 0) < 0) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) return 1;
        if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
    }
}
