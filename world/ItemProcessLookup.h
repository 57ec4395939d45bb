#pragma once

class Item;
class ItemProcess;

// Lookups and kills of item processes. Each iterates with the process table's single cursor
// (firstProcess/nextProcess), so none may run inside another process iteration. A procType of -1
// matches every procType; terminated processes are never matched.

// The first item process in run order that holds item; null when none.
ItemProcess* findItemProcess(const Item* item, int procType);
// The next such process after the one last found.
ItemProcess* findNextItemProcess(const Item* item, int procType);
// Terminates every item process that holds item, with its whole waiting chain when it has one.
void killItemProcesses(const Item* item, int procType);
// The same for every item process on the map.
void killTaggedItemProcesses(int mapNumber);
