#pragma once
// What differs between device models in the managers' frame, in one table
// keyed by kind and model (keyboard and mouse model 10 are different devices).
// Later behaviour that varies by model adds a column here instead of a branch.

struct ModelRules
{
    // The status poll also sends the feature report 02 07.
    bool featurePoll = false;
    // A headset that takes audio and lighting settings from the host.
    bool hostSettings = false;
    // Keyboard: its keys and lock options live in acknowledged on-board slot
    // images, so profile changes go out as slot writes.
    bool slotImages = false;
    // Keyboard without lighting: profile changes send its keys only.
    bool unlit = false;
    // Keyboard with the second and third zones beside the main one.
    bool sideZones = false;
    // Mouse that selects its slot and takes its key tables and zones as plain
    // reports; every other mouse gets on-board slot images.
    bool reportTables = false;
    // Mouse whose default DPI stages reach 9000.
    bool highDpiDefaults = false;
    // Main-zone type and colour of a new profile.
    int newProfileType = 0;
    const char *newProfileRgb = "FF0000";
    // The device's pictures include the see-through one and, for mice and
    // headsets, the button and line overlays.
    bool extraPictures = false;
};

// Rules of a device of `type` (1 keyboard, 2 mouse, 3 headset) and `model`;
// the defaults for a pair the table does not list.
ModelRules modelRules(int type, int model);
