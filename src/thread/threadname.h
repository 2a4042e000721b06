#pragma once
// Names the calling thread as the system shows it (top, /proc/<pid>/task/*/comm),
// so a device's threads can be told apart: "data kestro-k10", "read kestro-k10".
// The system keeps the first 15 bytes.

#include <QString>

void nameCurrentThread(const QString &name);
