#pragma once

#include "platform/ini/iniresult.h"

namespace vardomel {

class IniFile;

// Groups the changes made to an IniFile while it lives into one write of the file. Reads
// during the batch see the pending changes. Commit() writes and reports the result; a batch
// left without Commit() writes when it ends and leaves any failure in IniFile::LastError().
// Batches may nest: only the outermost one writes. A failed write discards the pending
// changes, and the file keeps its previous content.
class IniBatch
{
public:
    explicit IniBatch(IniFile& file);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

    IniResult Commit();

private:
    IniFile& m_file;
    bool m_open = true;
};

} // namespace vardomel
