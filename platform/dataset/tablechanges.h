#pragma once

// The log a recording Table writes of its changes (Table::SetChangeRecording). Each change is
// a code byte and its operands, numbers in the machine's byte order (the log never leaves the
// machine that wrote it in a form another one reads: the journal is folded into the table
// files when a program closes):
//     'A' row                       a new row of nulls, numbered `row`
//     'X' row                       the row is deleted
//     'C'                           every row is deleted; rows are numbered from 0 again
//     'S' row field null [value]    a cell's new value: null = 1 for a null cell, else the
//                                   value as the column stores it (i4 int32, r8 double,
//                                   dates int64 milliseconds, boolean uint8, text uint32
//                                   length + UTF-8 bytes)
// `row` is uint32, `field` uint16, `null` uint8.

#include <QtGlobal>

#include <cstring>
#include <string_view>

namespace vardomel::detail {

inline constexpr char kChangeAppend = 'A';
inline constexpr char kChangeDelete = 'X';
inline constexpr char kChangeClear = 'C';
inline constexpr char kChangeCell = 'S';

// Reads a log without ever reading past its end.
class ChangeReader
{
public:
    explicit ChangeReader(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return at_ == bytes_.size(); }
    template <typename Number> bool Read(Number* value)
    {
        if (bytes_.size() - at_ < sizeof(Number))
            return false;
        std::memcpy(value, bytes_.data() + at_, sizeof(Number));
        at_ += sizeof(Number);
        return true;
    }
    bool ReadBytes(std::size_t size, std::string_view* bytes)
    {
        if (bytes_.size() - at_ < size)
            return false;
        *bytes = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    std::size_t Position() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace vardomel::detail
