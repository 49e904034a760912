// Message retrieval and output: the chosen catalogue, texts by number with
// inserts, printed to standard output (code 0) or standard error.
#pragma once

#include "msg/message_numbers.h"
#include "platform/os2.h"

struct MessageSetup {
    const char* filePrefix;        // "taskh"
    const char* languageVariable;  // may be null: no variable is consulted
};

// Chooses the catalogue once per process. 0 (also when already done), 87 for a
// missing setup or prefix, else the facility's code of the last test fetch.
APIRET msg_init(const MessageSetup* setup);

// Copies message `number` without inserts and without its final CR LF.
APIRET msg_get(ULONG number, char* buffer, ULONG size);

// Prints message `number` with `count` inserts; returns `code` (1 before msg_init).
APIRET msg_print_inserts(ULONG number, APIRET code, const char* const* inserts, ULONG count);

// Prints message `number` with its inserts (%1 to %9) and returns `code`.
template <typename... Inserts>
APIRET msg_print(ULONG number, APIRET code, Inserts... inserts) {
    const char* table[] = {inserts..., nullptr};
    return msg_print_inserts(number, code, table, sizeof...(inserts));
}
