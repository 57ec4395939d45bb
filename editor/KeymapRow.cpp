/*
 * Holds four key-map pages as constant data: which group boxes stand in which column, and which
 * command, slot, label and button go with each edit field. The edit number joins the two halves of
 * a table: a group lists edit numbers, and each of them appears in exactly one row of the same
 * table. A new binding therefore needs both a row and a place in a group. Control numbers are
 * unique within a page only: 1221 is the button of "Enter Combat" on one page and of "Circle 1" on
 * another.
 */
#include "editor/KeymapRow.h"

// The groups follow the screen and the rows follow the load and write order, so the two sequences
// differ: 1012 opens the first group, yet its row stands near the end. Moving a row changes when
// it is read and written, not where it is shown. Two groups share the caption "Combat Commands",
// one in each column; the left one holds slot 4 rows, the right one slot 6 rows.
const KeymapPageTable& MovementKeysTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The null command marks the last row as inert, not its slot 0, which bound rows such
    // as "jump" use as well. The mouse rows count their buttons backwards, from 1228 with 1239 to
    // 1233 with 1234, so a button number cannot be worked out from the edit number by one fixed
    // offset.
    static const KeymapPageTable table{
        "CKeymap_Movement",
        "Move Keys",
        {{{"Movements Commands", {1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019}},
          {"Combat Commands", {1002, 1003, 1004, 1005, 1006}}},
         {{"Mouse Commands", {1228, 1229, 1230, 1231, 1232, 1233, 1007, 1008, 1009}},
          {"Combat Commands", {1010, 1011, 1026, 1027}}}},
        {
            {"enter_combat", 4, "Enter Combat", 1002, 1221},
            {"defend", 4, "Defend", 1003, 1222},
            {"abort_targeting", 4, "Abort Targeting", 1006, 1225},
            {"get_target_lock", 4, "Get Target Lock", 1005, 1224},
            {"target_lock", 4, "Target Lock", 1004, 1223},
            {"invert_mouse", 6, "Invert Mouse", 1007, 1216},
            {"mouseSensitivity_decrease", 6, "Mouse Sensitivity Decrease", 1009, 1218},
            {"mouseSensitivity_increase", 6, "Mouse Sensitivity Increase", 1008, 1217},
            {"mouse_button1", 0, "Mouse Button 1", 1228, 1239},
            {"mouse_button2", 0, "Mouse Button 2", 1229, 1238},
            {"mouse_left", 0, "Mouse Left", 1230, 1237},
            {"mouse_right", 0, "Mouse Right", 1231, 1236},
            {"mouse_up", 0, "Mouse Up", 1232, 1235},
            {"mouse_down", 0, "Mouse Down", 1233, 1234},
            {"momentary_first_person", 6, "Momentary First Person", 1011, 1220},
            {"take_screenshot", 6, "Take Screenshot", 1010, 1219},
            {"flush_music", 6, "Flush Music", 1026, 1226},
            {"flush_spells", 6, "Flush Spells", 1027, 1227},
            {"jump", 0, "Jump", 1017, 1205},
            {"backward", 0, "Backward", 1015, 1203},
            {"climb", 0, "Climb", 1018, 1206},
            {"forward", 0, "Forward", 1014, 1202},
            {"toggle_movement_speed", 0, "Toggle Movement Speed", 1016, 1204},
            {"sidestep_left", 0, "Sidestep Left", 1012, 1200},
            {"sidestep_right", 0, "Sidestep Right", 1013, 1201},
            {nullptr, 0, "Move Fast", 1019, 1207},
        },
        {},
        {},
    };
    return table;
}

// Every row here has slot 2, which two rows of EngineKeysTable() use as well, so a slot does not
// identify a page. The edit numbers of the Spellbook group are not one run: 1199, "Circle 6", is
// followed by 1170, "Circle 7".
const KeymapPageTable& InteractionKeysTable()
{
    // The {1, 0} after the rows is loadFirst: row 1, "activate_hand", is loaded before row 0,
    // "activate_inventory". These are positions in the row list, so a row inserted above them
    // means changing these numbers too.
    static const KeymapPageTable table{
        "CKeymap_Interaction",
        "Journal Keys",
        {{{"Journal", {1181, 1182, 1183, 1184, 1185, 1186, 1187, 1188, 1189}},
          {"Misc.", {1173, 1174, 1175, 1176, 1177, 1178}}},
         {{"Spellbook", {1190, 1191, 1192, 1193, 1194, 1195, 1196, 1197, 1198, 1199, 1170, 1171, 1172}},
          {"Game", {1179, 1180}}}},
        {
            {"activate_inventory", 2, "Activate Inventory", 1176, 1235},
            {"activate_hand", 2, "Activate Hand", 1177, 1236},
            {"spellbook_circle_0", 2, "Circle 0", 1193, 1220},
            {"spellbook_circle_1", 2, "Circle 1", 1194, 1221},
            {"spellbook_circle_2", 2, "Circle 2", 1195, 1222},
            {"spellbook_circle_3", 2, "Circle 3", 1196, 1223},
            {"spellbook_circle_4", 2, "Circle 4", 1197, 1224},
            {"spellbook_circle_5", 2, "Circle 5", 1198, 1225},
            {"spellbook_circle_6", 2, "Circle 6", 1199, 1226},
            {"spellbook_circle_7", 2, "Circle 7", 1170, 1227},
            {"spellbook_circle_8", 2, "Circle 8", 1171, 1228},
            {"examine", 2, "Examine", 1178, 1237},
            {"exit_game", 2, "Exit", 1179, 1230},
            {"spellbook_glossary", 2, "Spellbook Glossary", 1192, 1219},
            {"journal_bestiary", 2, "Journal Bestiary", 1187, 1215},
            {"journal_diary_first_page", 2, "Journal Diary First page", 1186, 1214},
            {"journal_history", 2, "Journal History", 1188, 1216},
            {"journal_diary_last_page", 2, "Journal Diary Last page", 1185, 1213},
            {"journal_load", 2, "Journal Love", 1182, 1210},
            {"journal_options", 2, "Journal Options", 1184, 1212},
            {"journal_save", 2, "Journal Save", 1183, 1211},
            {"journal_stats", 2, "Journal Stats", 1189, 1208},
            {"book_next_page", 2, "Book Next page", 1174, 1233},
            {"open_journal", 2, "Open Journal", 1181, 1209},
            {"open_spellbook", 2, "Open Spellbook", 1190, 1217},
            {"pause", 2, "Pause", 1180, 1231},
            {"book_previous_page", 2, "Book Previous page", 1173, 1232},
            {"spellbook_reagents", 2, "Speelbook Reagents", 1191, 1218},
            {"spellbook_rituals", 2, "Circle Rituals", 1172, 1229},
            {"open_world_map", 2, "Open WorldMap", 1175, 1234},
        },
        {1, 0},
        {},
    };
    return table;
}

// Bound rows use three slots: 8 for the camera, 10 for clipping and 2 for the user interface. The
// five rows without a command still need edit and button numbers, because the Camera group places
// them among the bound ones: 1170, "Camera Way In", stands just above 1156, "Camera Way Out".
const KeymapPageTable& EngineKeysTable()
{
    static const KeymapPageTable table{
        "CKeymap_Engine",
        "Engine Keys",
        {{{"Camera", {1151, 1152, 1153, 1171, 1172, 1154, 1155, 1157, 1170, 1156, 1158, 1159, 1166, 1167, 1173, 1174}}},
         {{"Clipping", {1160, 1161, 1162, 1163, 1164, 1165}}, {"User Interface", {1168, 1169}}}},
        {
            {"camera_in", 8, "Camera In", 1152, 1220},
            {"camera_mode", 8, "Camera Mode", 1151, 1219},
            {"camera_out", 8, "Camera Out", 1153, 1221},
            {"clipping_plane_in", 10, "Clipping Plane In", 1160, 1207},
            {"clipping_plane_out", 10, "Clipping Plane Out", 1161, 1212},
            {"clipping_plane_reset", 10, "Clipping Plane Reset", 1162, 1213},
            {"toggle_equipmentUI", 2, "Toggle Equipment UI", 1169, 1218},
            {"toggle_mainUI", 2, "Toggle Main UI", 1168, 1217},
            {"middle_plane_in", 10, "Middle Plane In", 1163, 1214},
            {"middle_plane_out", 10, "Middle Plane Out", 1164, 1215},
            {"middle_plane_reset", 10, "Middle Plane Reset", 1165, 1216},
            {"pitch_down", 8, "Pitch Down", 1167, 1211},
            {"pitch_up", 8, "Pitch Up", 1166, 1210},
            {"camera_way_out", 8, "Camera Way Out", 1156, 1224},
            {"yaw_left", 8, "Yaw Left", 1158, 1208},
            {"yaw_right", 8, "Yaw Right", 1159, 1209},
            {"zoom_in", 8, "Zoom In", 1154, 1222},
            {"zoom_out", 8, "Zoom Out", 1155, 1223},
            {"zoom_reset", 8, "Zoom Reset", 1157, 1225},
            {nullptr, 0, "Camera Way In", 1170, 1226},
            {nullptr, 0, "Exit to New Camera", 1171, 1227},
            {nullptr, 0, "Exit to Old Camera", 1172, 1228},
            {nullptr, 0, "Pitch Lock", 1173, 1229},
            {nullptr, 0, "Toggle Screen Center", 1174, 1230},
        },
        {},
        {},
    };
    return table;
}

// The slot is 12 except for "avatar_pathfind" and "sunrise_sunset", which have 14. Each button
// number here is the edit number plus 188, as in 1023 and 1211. Edits 1026 and 1027 also occur in
// MovementKeysTable(), where they stand for other commands.
const KeymapPageTable& CheatKeysTable()
{
    // The "(*)" in three spell labels refers to the notes at the end. Their text runs on from
    // string to string, so the three must stay together and in this order.
    static const KeymapPageTable table{
        "CKeymap_Cheat",
        "Cheat Keys",
        {{{"Time", {1021, 1028, 1022, 1029}},
          {"Avatar Cheats", {1023, 1024, 1032, 1026}},
          {"Spells Cheats", {1020, 1033, 1034, 1035, 1036}}},
         {{"Weather", {1027, 1025, 1030, 1031}}}},
        {
            {"toggle_avatar_fly", 12, "Toggle Avatar Fly", 1023, 1211},
            {"toggle_avatar_invulnerable", 12, "Toggle Avatar Invulnerable", 1024, 1212},
            {"avatar_pathfind", 14, "Avatar Pathfind", 1026, 1214},
            {"pass_one_hour", 12, "Pass One Hour", 1021, 1209},
            {"pass_one_minute", 12, "Pass One Minute", 1022, 1210},
            {"recharge_mana", 12, "Recharge Mana", 1020, 1208},
            {"sunrise_sunset", 14, "Sunrise/Sunset", 1027, 1215},
            {"toggle_storms", 12, "Toggle Storms", 1025, 1213},
            {"toggle_avatar_fast", 12, "Toggle Avatar Fast", 1032, 1220},
            {"fill_spellbook", 12, "Fill Spellbook", 1033, 1221},
            {"spells_0-2", 12, "Spells 0->2 (*)", 1034, 1222},
            {"spells_3-5", 12, "Spells 3->5 (*)", 1035, 1223},
            {"spells_6-8", 12, "Spells 6->8 (*)", 1036, 1224},
            {"toggle_sun", 12, "Toggle Sun", 1030, 1218},
            {"toggle_wind", 12, "Toggle Winds", 1031, 1219},
            {"unpass_one_hour", 12, "Unpass One Hour", 1028, 1216},
            {"unpass_one_minute", 12, "Unpass One Minute", 1029, 1217},
        },
        {},
        {"(*) The following functions are noted as doing unpleasant",
         "things to the inventory when used. They reset it back to",
         "the beginning of the game, then add quest items."},
    };
    return table;
}
