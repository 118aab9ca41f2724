#pragma once

#include "data/uRecordLists.h"

#include <memory>

// Appends a viewer or editor registration to the list.
inline TSHOWTYPE& AddShowType(TShowTypeList& list, int id, const QString& machine, int clientId,
                              const QString& extension, int kind, const QString& command,
                              const QString& editor)
{
    TSHOWTYPE& row = *list.emplace_back(std::make_unique<TSHOWTYPE>());
    row.SHID = id;
    row.SHMACHINE = machine;
    row.SHCLIENTID = clientId;
    row.SHEXTENT = extension;
    row.SHKIND = kind;
    row.SHCOMMAND = command;
    row.SHEDEDITOR = editor;
    return row;
}
