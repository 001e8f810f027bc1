// Key actions while the keyboard is locked: queued, and carried out when
// the host or the Reset key unlocks it.
#pragma once

#include <cstdint>

// Queues a KeyAction code (beeps when the queue is full).
void QueueKeyAction(std::uint16_t code);
// Runs the KeyAction at once, or queues it while the keyboard is locked.
void RunOrQueueKeyAction(std::uint16_t code);
// The Reset key: unlocks the keyboard and replays what was queued.
void KeyboardReset();
