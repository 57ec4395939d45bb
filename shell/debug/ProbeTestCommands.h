#pragma once
// The probe test commands: screen overlays and effects started at or around the avatar to see
// them work. The command table registers none of them.

// probe_test1 to probe_test8 (n 1 to 8), on a fresh press.
int probeTestCommand(const void* event, int n);
