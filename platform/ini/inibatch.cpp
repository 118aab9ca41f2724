#include "platform/ini/inibatch.h"

#include "platform/ini/inifile.h"

namespace vardomel {

IniBatch::IniBatch(IniFile& file) : m_file(file)
{
    m_file.BeginBatch();
}

IniBatch::~IniBatch()
{
    if (m_open)
        m_file.EndBatch();
}

IniResult IniBatch::Commit()
{
    if (!m_open)
        return IniResult::Success();
    m_open = false;
    return m_file.EndBatch();
}

} // namespace vardomel
