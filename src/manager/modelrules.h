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
    // The device's pictures include the see-through one and, for mice and
    // headsets, the button and line overlays.
    bool extraPictures = false;
};

// Rules of a device of `type` (1 keyboard, 2 mouse, 3 headset) and `model`;
// the defaults for a pair the table does not list.
ModelRules modelRules(int type, int model);
