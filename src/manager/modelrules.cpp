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
    {DeviceType::Keyboard, 1,  {true,  false, false}},
    {DeviceType::Keyboard, 2,  {true,  false, false}},
    {DeviceType::Keyboard, 3,  {true,  false, true}},
    {DeviceType::Keyboard, 4,  {true,  false, true}},
    {DeviceType::Keyboard, 5,  {true,  false, false}},
    {DeviceType::Keyboard, 10, {false, false, true}},
    {DeviceType::Mouse,    6,  {true,  false, true}},
    {DeviceType::Mouse,    10, {false, false, true}},
    {DeviceType::Handset,  11, {false, true,  true}},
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
