#pragma once
// Zip archives for tests: entries by name (any name, "../x" included) and content.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace QuorTest {

// The archive's bytes; empty when it could not be built.
QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &entries);

} // namespace QuorTest
