#include "platform/dataset/filter.h"

#include <algorithm>
#include <iterator>

namespace vardomel {

// Recursive-descent parser over the filter text:
//   or      := and { OR and }
//   and     := primary { AND primary }
//   primary := "(" or ")" | column ( "=" | "<>" ) integer
class FilterParser
{
public:
    FilterParser(const QString& text, const Table& table, FilterExpression& out)
        : text_(text), table_(table), out_(out)
    {
    }

    bool Parse(QString* problem)
    {
        SkipBlanks();
        const int root = ParseOr();
        SkipBlanks();
        if (problem_.isEmpty() && at_ < text_.size())
            Problem(QStringLiteral("unexpected \"%1\"").arg(text_.mid(at_, 10)));
        if (!problem_.isEmpty()) {
            *problem = problem_;
            return false;
        }
        out_.root_ = root;
        return true;
    }

private:
    using Node = FilterExpression::Node;

    int Add(Node node)
    {
        out_.nodes_.push_back(node);
        return static_cast<int>(out_.nodes_.size()) - 1;
    }

    void Problem(const QString& text)
    {
        if (problem_.isEmpty())
            problem_ = text;
    }

    void SkipBlanks()
    {
        while (at_ < text_.size() && text_.at(at_).isSpace())
            ++at_;
    }

    static bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // Reads the keyword when it stands at the position as a whole word.
    bool TakeKeyword(QLatin1StringView keyword)
    {
        SkipBlanks();
        const qsizetype end = at_ + keyword.size();
        if (end > text_.size() ||
            QStringView(text_).mid(at_, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
            return false;
        if (end < text_.size() && IsWordChar(text_.at(end)))
            return false;
        at_ = end;
        return true;
    }

    int ParseOr()
    {
        int left = ParseAnd();
        while (problem_.isEmpty() && TakeKeyword(QLatin1StringView("OR"))) {
            const int right = ParseAnd();
            left = Add({Node::Kind::Or, -1, 0, left, right});
        }
        return left;
    }

    int ParseAnd()
    {
        int left = ParsePrimary();
        while (problem_.isEmpty() && TakeKeyword(QLatin1StringView("AND"))) {
            const int right = ParsePrimary();
            left = Add({Node::Kind::And, -1, 0, left, right});
        }
        return left;
    }

    int ParsePrimary()
    {
        SkipBlanks();
        if (!problem_.isEmpty())
            return -1;
        if (++depth_ > 100) {
            Problem(QStringLiteral("too deeply nested"));
            return -1;
        }
        int node = -1;
        if (at_ < text_.size() && text_.at(at_) == u'(') {
            ++at_;
            node = ParseOr();
            SkipBlanks();
            if (at_ < text_.size() && text_.at(at_) == u')')
                ++at_;
            else
                Problem(QStringLiteral("missing \")\""));
        } else {
            node = ParseComparison();
        }
        --depth_;
        return node;
    }

    int ParseComparison()
    {
        const qsizetype nameStart = at_;
        while (at_ < text_.size() && IsWordChar(text_.at(at_)))
            ++at_;
        const QString name = text_.mid(nameStart, at_ - nameStart);
        if (name.isEmpty() || name.at(0).isDigit()) {
            Problem(QStringLiteral("a column name is expected at \"%1\"")
                        .arg(text_.mid(nameStart, 10)));
            return -1;
        }
        const int field = table_.FieldIndex(name);
        if (field < 0) {
            Problem(QStringLiteral("unknown column %1").arg(name));
            return -1;
        }
        const FieldType type = table_.Fields().at(field).type;
        if (type != FieldType::Integer && type != FieldType::Float && type != FieldType::Boolean) {
            Problem(QStringLiteral("column %1 is not numeric").arg(name));
            return -1;
        }
        SkipBlanks();
        Node node{Node::Kind::Equal, field, 0, -1, -1};
        if (QStringView(text_).mid(at_).startsWith(u"<>")) {
            node.kind = Node::Kind::NotEqual;
            at_ += 2;
        } else if (at_ < text_.size() && text_.at(at_) == u'=') {
            ++at_;
        } else {
            Problem(QStringLiteral("\"=\" or \"<>\" is expected after %1").arg(name));
            return -1;
        }
        SkipBlanks();
        const qsizetype numberStart = at_;
        if (at_ < text_.size() && (text_.at(at_) == u'-' || text_.at(at_) == u'+'))
            ++at_;
        while (at_ < text_.size() && text_.at(at_).isDigit())
            ++at_;
        bool ok = false;
        node.value = text_.mid(numberStart, at_ - numberStart).toLongLong(&ok);
        if (!ok || (at_ < text_.size() && IsWordChar(text_.at(at_)))) {
            Problem(QStringLiteral("an integer is expected after %1").arg(name));
            return -1;
        }
        return Add(node);
    }

    const QString& text_;
    const Table& table_;
    FilterExpression& out_;
    qsizetype at_ = 0;
    int depth_ = 0;
    QString problem_;
};

std::unique_ptr<FilterExpression> FilterExpression::Parse(const QString& text, const Table& table,
                                                          QString* error)
{
    auto expression = std::make_unique<FilterExpression>();
    expression->text_ = text;
    QString problem;
    if (text.trimmed().isEmpty())
        problem = QStringLiteral("the filter is empty");
    else if (!FilterParser(text, table, *expression).Parse(&problem))
        expression.reset();
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("Bad filter \"%1\": %2").arg(text, problem);
        return nullptr;
    }
    return expression;
}

bool FilterExpression::Matches(const Table& table, int slot) const
{
    return Evaluate(table, slot, root_);
}

bool FilterExpression::Evaluate(const Table& table, int slot, int index) const
{
    const Node& node = nodes_[index];
    switch (node.kind) {
    case Node::Kind::And:
        return Evaluate(table, slot, node.left) && Evaluate(table, slot, node.right);
    case Node::Kind::Or:
        return Evaluate(table, slot, node.left) || Evaluate(table, slot, node.right);
    case Node::Kind::Equal:
    case Node::Kind::NotEqual:
        break;
    }
    if (table.IsNull(slot, node.field))
        return false;
    const bool equal = table.Fields().at(node.field).type == FieldType::Float
                           ? table.AsFloat(slot, node.field) == static_cast<double>(node.value)
                           : table.AsInteger(slot, node.field) == node.value;
    return node.kind == Node::Kind::Equal ? equal : !equal;
}

std::optional<std::vector<int>> FilterExpression::Candidates(const Table& table) const
{
    return CandidatesOf(table, root_);
}

std::optional<std::vector<int>> FilterExpression::CandidatesOf(const Table& table, int index) const
{
    const Node& node = nodes_[index];
    switch (node.kind) {
    case Node::Kind::Equal:
        if (!table.HasIndex(node.field))
            return std::nullopt;
        if (node.value < std::numeric_limits<qint32>::min() ||
            node.value > std::numeric_limits<qint32>::max())
            return std::vector<int>{};
        return table.Find(node.field, static_cast<qint32>(node.value));
    case Node::Kind::NotEqual:
        return std::nullopt;
    case Node::Kind::And: {
        auto left = CandidatesOf(table, node.left);
        auto right = CandidatesOf(table, node.right);
        if (left && right)
            return left->size() <= right->size() ? left : right;
        return left ? left : right;
    }
    case Node::Kind::Or: {
        auto left = CandidatesOf(table, node.left);
        if (!left)
            return std::nullopt;
        auto right = CandidatesOf(table, node.right);
        if (!right)
            return std::nullopt;
        std::vector<int> merged;
        std::set_union(left->begin(), left->end(), right->begin(), right->end(),
                       std::back_inserter(merged));
        return merged;
    }
    }
    return std::nullopt;
}

} // namespace vardomel
