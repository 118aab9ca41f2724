#pragma once

// A fast reader for data packets in the flat shape the programs write. It reads a strict
// subset of well-formed XML in one pass and fills the columns as it goes; whatever it does
// not fully understand it declines, and the caller hands the file to the expat reader.

#include "platform/dataset/tabledata.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace vardomel::detail {

enum class ScanResult
{
    Read,     // `data` holds the packet's columns and rows
    NotUtf8,  // the bytes are not valid UTF-8 and name no encoding; nothing was decided
    Declined, // not in the subset the scanner reads, or not valid; `data` is left undefined
};

struct ScanOptions
{
    // Above 1, large row data is parsed in row ranges on that many threads and merged in row
    // order; the result is the same as on one.
    int threads = 1;
    // The bytes are a read-only mapping of a file: pages the scan has passed are handed back
    // to the system (read again from the file should anything look at them later).
    bool releaseBehind = false;
};

// Reads the packet into `data` (columns and rows; no indexes built).
ScanResult ScanDataPacket(std::string_view bytes, TableData& data, const ScanOptions& options = {});

// ReadDataPacket for a file's bytes mapped read-only into memory.
bool ReadMappedDataPacket(const QByteArray& mapped, const QString& sourceName, TableData& data,
                          QString* error);

} // namespace vardomel::detail
