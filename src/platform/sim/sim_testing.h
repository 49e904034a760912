// For unit tests only: the backend's static state is per process, so a test
// that starts it on a file of its own resets it first.
#pragma once

// Forgets the loaded system, the identity, open files, queues and module
// handles, without writing anything back.
void sim_reset();
