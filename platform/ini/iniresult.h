#pragma once

#include <QString>

#include <utility>

namespace vardomel {

// The outcome of a change to an INI file: whether it reached the disk, and why not.
struct IniResult
{
    bool ok = true;
    QString error;

    static IniResult Success() { return {}; }
    static IniResult Failure(QString text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

} // namespace vardomel
