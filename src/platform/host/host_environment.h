// The environment as both halves of the host backend read it.
#pragma once

#include <cstdlib>

// The value of variable `name`; "" when it is not set.
inline const char* host_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Whether variable `name` is set and not empty.
inline bool host_env_set(const char* name) { return *host_env(name) != '\0'; }
