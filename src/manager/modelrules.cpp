#include "manager/modelrules.h"

#include "core/device.h"

namespace {

struct Row
{
    int type;
    int model;
    ModelRules rules;
};

// clang-format off
const Row Rows[] = {
    {DeviceKeyboard, 1,  {true,  false}},
    {DeviceKeyboard, 2,  {true,  false}},
    {DeviceKeyboard, 3,  {true,  false}},
    {DeviceKeyboard, 4,  {true,  false}},
    {DeviceKeyboard, 5,  {true,  false}},
    {DeviceMouse,    6,  {true,  false}},
    {DeviceHandset,  11, {false, true}},
};
// clang-format on

} // namespace

ModelRules modelRules(int type, int model)
{
    for (const Row &row : Rows) {
        if (row.type == type && row.model == model)
            return row.rules;
    }
    return {};
}
