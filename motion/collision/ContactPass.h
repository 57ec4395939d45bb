#pragma once
// The item store's pass over a moved or placed item's contact records: touches that began are
// marked announced and reported with kind 1, touches that ended with kind 0, touches a sweep
// flagged (0x20) with kind 2; ended and flagged records are dropped. Reports go out newest first
// as usecode event 4 (UsecodeEventSink::sendContact), each only while both its items exist.

class CollisionObject;

// loading: a saved game is being read, which silences the reports of begun and ended touches.
void runContactPass(CollisionObject& object, bool loading);
