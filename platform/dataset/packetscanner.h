#pragma once

// A fast reader for data packets in the flat shape the programs write. It reads a strict
// subset of well-formed XML in one pass and fills the columns as it goes; whatever it does
// not fully understand it declines, and the caller hands the file to the expat reader.

#include "platform/dataset/tabledata.h"

#include <string_view>

namespace vardomel::detail {

enum class ScanResult
{
    Read,     // `data` holds the packet's columns and rows
    NotUtf8,  // the bytes are not valid UTF-8; nothing was decided
    Declined, // not in the subset the scanner reads, or not valid; `data` is left undefined
};

// Reads the packet into `data` (columns and rows; no indexes built). With `threads` above 1,
// large row data is parsed in row ranges on that many threads and merged in row order.
ScanResult ScanDataPacket(std::string_view bytes, TableData& data, int threads = 1);

} // namespace vardomel::detail
