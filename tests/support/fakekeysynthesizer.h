#pragma once
// A key layer that notes every key event instead of sending it, put in place
// of the system's for as long as it lives: "17 down", "86 up" (virtual-key
// codes in hex).

#include <QStringList>

#include "platform/keysynthesizer.h"

namespace QuorTest {

class FakeKeySynthesizer : public KeySynthesizer
{
public:
    FakeKeySynthesizer() { KeySynthesizer::setInstance(this); }
    ~FakeKeySynthesizer() override { KeySynthesizer::setInstance(nullptr); }
    FakeKeySynthesizer(const FakeKeySynthesizer &) = delete;
    FakeKeySynthesizer &operator=(const FakeKeySynthesizer &) = delete;

    QStringList events;

    void sendKey(int vkCode, bool down) override
    {
        events << QStringLiteral("%1 %2").arg(vkCode, 2, 16, QLatin1Char('0')).arg(down ? "down" : "up");
    }
};

} // namespace QuorTest
