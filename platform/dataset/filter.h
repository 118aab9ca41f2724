#pragma once

#include "platform/dataset/table.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vardomel {

// A parsed filter text: comparisons of a numeric column with an integer literal by "=" or
// "<>", combined by AND and OR (any letter case) and parentheses. AND binds tighter than OR.
// A comparison with a null never holds.
class FilterExpression
{
public:
    // Parses and binds the text to the table's columns. On a syntax error, an unknown or a
    // non-numeric column returns nullptr and sets *error to a text that quotes the filter.
    static std::unique_ptr<FilterExpression> Parse(const QString& text, const Table& table,
                                                   QString* error);

    const QString& Text() const { return text_; }
    bool Matches(const Table& table, int slot) const;
    // Slots that may pass, ascending, found through hash indexes on the compared columns; no
    // value when only a scan of the whole table can tell.
    std::optional<std::vector<int>> Candidates(const Table& table) const;

    struct Node
    {
        enum class Kind
        {
            Equal,
            NotEqual,
            And,
            Or
        } kind = Kind::Equal;
        int field = -1;
        qint64 value = 0;
        int left = -1;
        int right = -1;
    };

private:
    bool Evaluate(const Table& table, int slot, int node) const;
    std::optional<std::vector<int>> CandidatesOf(const Table& table, int node) const;

    QString text_;
    std::vector<Node> nodes_;
    int root_ = -1;

    friend class FilterParser;
};

} // namespace vardomel
