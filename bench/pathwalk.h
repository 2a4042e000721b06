#pragma once
// A reference for bench_unpacking: the unpacking as the release before walked
// its folders, every path named whole from the top (lstat, rename, link and
// mkdir on full paths), doing the same work as Archive::unpack on a run that
// succeeds (staging, judging, the plan, the journal, placing, the syncs and
// the commit), so that the two differ only in how they walk. Nothing is
// cleared, nothing is undone, and a killed run's leftovers are only looked
// for: a benchmark's yardstick, not a way to unpack.

#include <QString>

namespace PathWalk {

bool unpack(const QString &archive, const QString &folder);

} // namespace PathWalk
