// Returns the process-wide state of the message system and of the
// eComStation check to how it is at start, so tests can run cases in turn.
#pragma once

void msg_reset_state();
void ecs_reset_state();
