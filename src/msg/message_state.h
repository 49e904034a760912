// The process-wide state that msg_init writes and the other message
// operations read.
#pragma once

#include "msg/messages.h"

struct MessageState {
    bool initialised;
    char fileName[13];  // prefix, language code and ".msg"
    MessageSetup setup;
};

MessageState& message_state();
