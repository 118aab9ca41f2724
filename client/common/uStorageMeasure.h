#pragma once

#include "data/uDBpack.h"

#include <QStringList>

#include <functional>
#include <vector>

class QObject;

// Sums the sizes of lists of body files (from TDbpack::FolderBodyFiles) on a worker thread,
// with the session's busy flag set meanwhile so that the windows refuse other commands. done
// runs on owner's thread, after the flag is cleared, with one BodySizes per list in the same
// order. When owner is destroyed first, the flag is cleared and done is dropped.
void MeasureBodyFilesInBackground(QObject& owner, bool& busy, std::vector<QStringList> lists,
                                  std::function<void(const std::vector<TDbpack::BodySizes>&)> done);
