#pragma once
// The profiles and macros the macro and on-board write benchmarks feed the
// keyboard manager. Header only.

#include "core/global.h"

// Profile `number` of 90 keys: the first `macros` bind macros 1 to `macros`
// (on the Fn layer too with `fnLayer`), the others remap to one key.
inline DeviceConfig macroProfile(int number, int macros, bool fnLayer)
{
    DeviceConfig c;
    c.index = number;
    for (int k = 0; k < 90; ++k) {
        KeyAssignment a;
        a.key = keyTable.value(65);
        a.keyIndex = k;
        a.type = k < macros ? FeatureMacro : FeatureRemap;
        a.value = QString::number(k < macros ? k + 1 : 66);
        c.keySet.insert(k, a);
        if (fnLayer && k < macros)
            c.fnSet.insert(k, a);
    }
    return c;
}

// macroList: macros 1 to `count`, each of the most events a macro may hold.
inline void fillMacroList(int count)
{
    macroList.clear();
    for (int n = 1; n <= count; ++n) {
        Macro macro;
        macro.index = n;
        for (int e = 0; e < MaxMacroEvents; ++e)
            macro.events.append({e * 7, QStringLiteral("key"), QString(), 65 + e % 26,
                                 e % 2 ? QStringLiteral("up") : QStringLiteral("down"), e / 2});
        macroList.append(macro);
    }
}
