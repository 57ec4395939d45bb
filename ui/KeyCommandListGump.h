#pragma once
// The command list of the key-definition window: a list whose keys only move the selection (Up,
// Down, Page Up, Page Down) and whose Enter chooses the selected row (code 1 to the parent).

#include "Gumps/ListGump.h"

class KeyCommandListGump : public ListGump {
public:
    KeyCommandListGump(std::uint32_t serial, Gump* parent, int left, int top, int right, int bottom);

    int onKey(GumpEvent* event) override;
};
