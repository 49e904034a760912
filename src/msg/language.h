// The installed system's language and flavour, as its own files tell them.
#pragma once

// The three-letter language code of the installed system; "eng" by default.
const char* detect_language();

// True on an eComStation system; asked once per process.
bool is_ecs_system();

// The boot drive letter ('A' for drive 1); 'C' when the system cannot tell.
char query_boot_drive();
