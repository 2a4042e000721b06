#include "core/version.h"

#include <QStringList>

#include <array>
#include <optional>

namespace Version {

namespace {

using Parts = std::array<qulonglong, 4>;

std::optional<Parts> parse(const QString &text)
{
    const QStringList texts = text.split(QLatin1Char('.'));
    if (texts.size() != 4)
        return std::nullopt;
    Parts parts{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = texts.at(i);
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        // Digits alone can still exceed 64 bits; the conversion then reports failure and the whole
        // text is rejected.
        parts[size_t(i)] = part.toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return parts;
}

} // namespace

bool isNewer(const QString &candidate, const QString &current)
{
    const auto a = parse(candidate);
    const auto b = parse(current);
    return a && b && *a > *b;
}

} // namespace Version
