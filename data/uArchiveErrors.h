#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The archive error codes and their texts. Archive operations return a failure as the
// negated code; TDbpack keeps the texts as "<code>=<text>" lines and shows them untranslated.

// The code an operation returns negated when no user is logged on.
inline constexpr int ArchiveErrorNotConnected = 27146;

struct ArchiveErrorEntry
{
    int code;
    const char* text;
};

// Every code that has a text, in the order TDbpack keeps them. The texts are stored exactly
// as users have always seen them, misspellings and trailing blanks included.
std::span<const ArchiveErrorEntry> ArchiveErrorEntries();

// The error texts as TDbpack holds them: one "<code>=<text>" line per code, in table order.
QStringList ArchiveErrorTextLines();

// The text shown for an operation's result code. A negative code is looked up by its
// negation in lines; a code with no line, or with an empty text after "=", gives
// "Error in ARCH_ERRORSTR #: " followed by the code itself, sign included. Positive codes
// and 0 never match a line and so always give that fallback.
QString ArchiveErrorText(const QStringList& lines, int resultCode);

// Shows ArchiveErrorText(lines, resultCode) in the shared message box as an error with the
// Abort button, whatever the code (0 and positive codes show their fallback text too).
// Returns the box's answer, which callers may ignore.
int ShowArchiveError(const QStringList& lines, int resultCode);
