/*
 * Answers what is special about a device by searching one constant table for the row with its kind
 * and model. Both have to match, so keyboard 10 and mouse 10 get different rules, and the caller
 * receives its own copy.
 */
#include "manager/modelrules.h"

#include "core/device.h"

namespace {

struct Row
{
    // The rules in each row are filled by position, so the columns must keep the member order of
    // ModelRules; two swapped flags would still compile.
    int type;
    int model;
    ModelRules rules;
};

// clang-format off
const Row Rows[] = {
    //                      featurePoll hostSettings slotImages unlit  sideZones reportTables highDpi type rgb  extraPictures
    {DeviceType::Keyboard, 1,  {true,  false, false, true,  false, false, false, 0, "FF0000", false}},
    {DeviceType::Keyboard, 2,  {true,  false, false, false, false, false, false, 1, "FF0000", false}},
    {DeviceType::Keyboard, 3,  {true,  false, false, false, false, false, false, 0, "FF0000", true}},
    {DeviceType::Keyboard, 4,  {true,  false, false, false, true,  false, false, 0, "FF0000", true}},
    {DeviceType::Keyboard, 5,  {true,  false, false, false, false, false, false, 0, "FFFFFF", false}},
    {DeviceType::Keyboard, 10, {false, false, true,  false, false, false, false, 0, "FF0000", true}},
    {DeviceType::Mouse,    6,  {true,  false, false, false, false, true,  true,  0, "FF0000", true}},
    {DeviceType::Mouse,    10, {false, false, false, false, false, false, false, 0, "FF0000", true}},
    {DeviceType::Handset,  11, {false, true,  false, false, false, false, false, 0, "FF0000", true}},
};
// clang-format on

} // namespace

ModelRules modelRules(int type, int model)
{
    for (const Row &row : Rows) {
        if (row.type == type && row.model == model)
            return row.rules;
    }
    // An unlisted pair gets the member defaults: every flag false, type 0 and colour FF0000.
    return {};
}
