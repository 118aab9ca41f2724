#include "platform/picture/rtfreader.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace vardomel {
namespace {

constexpr int kMaxDepth = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParameterDigits = 10;

struct CharacterState
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 24;
    int UnicodeSkip = 1; // \ucN
    bool Skipping = false;
};

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const QByteArray& word)
{
    static const std::array<const char*, 20> skipped = {
        "fonttbl", "colortbl", "stylesheet", "info",
        "pict",    "header",   "headerl",    "headerr",
        "headerf", "footer",   "footerl",    "footerr",
        "footerf", "object",   "listtable",  "listoverridetable",
        "revtbl",  "rsidtbl",  "generator",  "xmlnstbl"};
    for (const char* name : skipped) {
        if (word == name)
            return true;
    }
    return false;
}

// Control words that stand for one character; a null character for any other word.
QChar SymbolOfWord(const QByteArray& word)
{
    static const std::array<std::pair<const char*, char16_t>, 9> symbols = {{
        {"tab", u'\t'},
        {"cell", u'\t'},
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
    }};
    for (const auto& [name, character] : symbols) {
        if (word == name)
            return QChar(character);
    }
    return {};
}

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) { SetCodePage(1252); }

    RtfResult Run()
    {
        RtfResult result;
        if (!LooksLikeRtf(bytes_))
            return Refuse(result, QStringLiteral("not a rich text file"));
        while (pos_ < bytes_.size()) {
            if (!Step())
                return Refuse(result, error_);
            if (finished_)
                break;
        }
        if (!finished_)
            return Refuse(result, QStringLiteral("a group does not close"));
        EndParagraph(false);
        result.Ok = true;
        result.Document = std::move(document_);
        return result;
    }

private:
    static RtfResult& Refuse(RtfResult& result, const QString& why)
    {
        result.Ok = false;
        result.Error = why;
        result.Document = {};
        return result;
    }

    bool Fail(const QString& why)
    {
        error_ = why;
        return false;
    }

    bool Step()
    {
        const char c = bytes_[pos_++];
        switch (c) {
        case '{':
            if (int(stack_.size()) >= kMaxDepth)
                return Fail(QStringLiteral("groups nest too deep"));
            stack_.push_back(state_);
            expectDestination_ = true;
            return true;
        case '}':
            if (stack_.empty())
                return Fail(QStringLiteral("a group closes that never opened"));
            state_ = stack_.back();
            stack_.pop_back();
            finished_ = stack_.empty();
            return true;
        case '\\':
            return ControlSequence();
        case '\r':
        case '\n':
            return true;
        default:
            expectDestination_ = false;
            AppendByte(uchar(c));
            return true;
        }
    }

    bool ControlSequence()
    {
        if (pos_ >= bytes_.size())
            return Fail(QStringLiteral("the file ends inside a control word"));
        const char c = bytes_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            return ControlSymbol(c);
        }
        QByteArray word;
        while (pos_ < bytes_.size() && IsLetter(bytes_[pos_])) {
            if (word.size() >= kMaxWordLength)
                return Fail(QStringLiteral("a control word is too long"));
            word += bytes_[pos_++];
        }
        std::optional<int> parameter;
        if (!ReadParameter(parameter))
            return false;
        if (pos_ < bytes_.size() && bytes_[pos_] == ' ')
            ++pos_; // the delimiter belongs to the word
        const bool first = expectDestination_;
        expectDestination_ = false;
        return ControlWord(word, parameter, first);
    }

    bool ReadParameter(std::optional<int>& parameter)
    {
        bool negative = false;
        if (pos_ < bytes_.size() && bytes_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        qint64 value = 0;
        int digits = 0;
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            if (++digits > kMaxParameterDigits)
                return Fail(QStringLiteral("a number is too long"));
            value = value * 10 + (bytes_[pos_++] - '0');
        }
        if (digits == 0) {
            if (negative)
                return Fail(QStringLiteral("a minus sign without a number"));
            return true;
        }
        value = negative ? -value : value;
        parameter = int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
        return true;
    }

    bool ControlSymbol(char c)
    {
        expectDestination_ = c == '*' && expectDestination_;
        switch (c) {
        case '*':
            state_.Skipping = true; // an optional destination this reader does not know
            return true;
        case '\'':
            return HexEscape();
        case '\\':
        case '{':
        case '}':
            AppendByte(uchar(c));
            return true;
        case '~':
            AppendCharacter(QChar(0x00A0));
            return true;
        case '_':
            AppendCharacter(QChar(0x2011));
            return true;
        case '\r':
        case '\n':
            EndParagraph(true);
            return true;
        default:
            return true; // \- (optional hyphen) and unknown symbols show nothing
        }
    }

    bool HexEscape()
    {
        if (pos_ + 2 > bytes_.size())
            return Fail(QStringLiteral("the file ends inside an escape"));
        bool ok = false;
        const int value = bytes_.mid(pos_, 2).toInt(&ok, 16);
        if (!ok)
            return Fail(QStringLiteral("an escape is not hexadecimal"));
        pos_ += 2;
        AppendByte(uchar(value));
        return true;
    }

    bool ControlWord(const QByteArray& word, std::optional<int> parameter, bool firstInGroup)
    {
        const int value = parameter.value_or(1);
        if (firstInGroup && IsSkippedDestination(word)) {
            state_.Skipping = true;
            return true;
        }
        if (word == "bin")
            return SkipBinary(value);
        if (const QChar symbol = SymbolOfWord(word); !symbol.isNull())
            AppendCharacter(symbol);
        else if (word == "par" || word == "line" || word == "row" || word == "page" ||
                 word == "sect")
            EndParagraph(true);
        else if (word == "b")
            state_.Bold = value != 0;
        else if (word == "i")
            state_.Italic = value != 0;
        else if (word == "ul")
            state_.Underline = value != 0;
        else if (word == "ulnone")
            state_.Underline = false;
        else if (word == "fs" && parameter && value > 0 && value <= 3276)
            state_.HalfPoints = value;
        else if (word == "plain")
            ResetCharacterFormat();
        else if (word == "uc" && parameter && value >= 0 && value <= 16)
            state_.UnicodeSkip = value;
        else if (word == "u" && parameter)
            return UnicodeEscape(value);
        else if (word == "ansicpg" && parameter)
            SetCodePage(value);
        return true;
    }

    void ResetCharacterFormat()
    {
        const int skip = state_.UnicodeSkip;
        const bool skipping = state_.Skipping;
        state_ = CharacterState();
        state_.UnicodeSkip = skip;
        state_.Skipping = skipping;
    }

    bool SkipBinary(int count)
    {
        if (count < 0 || count > bytes_.size() - pos_)
            return Fail(QStringLiteral("binary data runs past the end"));
        pos_ += count;
        return true;
    }

    bool UnicodeEscape(int value)
    {
        const int code = value < 0 ? value + 65536 : value;
        if (code < 0 || code > 0xFFFF)
            return Fail(QStringLiteral("a Unicode escape is out of range"));
        AppendCharacter(QChar(char16_t(code)));
        SkipReplacementCharacters(state_.UnicodeSkip);
        return true;
    }

    // The N characters after \uN stand in for readers without Unicode: a plain byte, an
    // \'hh escape or a control symbol each count as one.
    void SkipReplacementCharacters(int count)
    {
        while (count > 0 && pos_ < bytes_.size()) {
            const char c = bytes_[pos_];
            if (c == '{' || c == '}')
                return;
            if (c == '\\' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\'') {
                pos_ = qMin(bytes_.size(), pos_ + 4);
            } else if (c == '\\') {
                return; // a control word ends the replacement
            } else {
                ++pos_;
            }
            --count;
        }
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void SetCodePage(int codePage)
    {
        QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
        if (decoder.isValid())
            decoder_ = std::move(decoder);
        else if (!decoder_.isValid())
            decoder_ = QStringDecoder(QStringDecoder::Latin1);
    }

    void AppendByte(uchar byte)
    {
        if (state_.Skipping)
            return;
        const char raw = char(byte);
        AppendCharacter(decoder_.decode(QByteArrayView(&raw, 1)));
    }

    void AppendCharacter(const QString& text)
    {
        if (state_.Skipping || text.isEmpty())
            return;
        std::vector<RtfRun>& runs = paragraph_.Runs;
        if (runs.empty() || !SameFormat(runs.back())) {
            RtfRun run;
            run.Bold = state_.Bold;
            run.Italic = state_.Italic;
            run.Underline = state_.Underline;
            run.HalfPoints = state_.HalfPoints;
            runs.push_back(run);
        }
        runs.back().Text += text;
    }
    void AppendCharacter(QChar c) { AppendCharacter(QString(c)); }

    bool SameFormat(const RtfRun& run) const
    {
        return run.Bold == state_.Bold && run.Italic == state_.Italic &&
               run.Underline == state_.Underline && run.HalfPoints == state_.HalfPoints;
    }

    // A paragraph mark inside a skipped group ends nothing; a last paragraph without its
    // mark is kept when it holds text.
    void EndParagraph(bool marked)
    {
        if (state_.Skipping && marked)
            return;
        if (marked || !paragraph_.Runs.empty())
            document_.Paragraphs.push_back(std::move(paragraph_));
        paragraph_ = {};
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    std::vector<CharacterState> stack_;
    CharacterState state_;
    bool expectDestination_ = false;
    bool finished_ = false;
    QString error_;
    QStringDecoder decoder_;
    RtfParagraph paragraph_;
    RtfDocument document_;
};

} // namespace

QString RtfParagraph::PlainText() const
{
    QString text;
    for (const RtfRun& run : Runs)
        text += run.Text;
    return text;
}

QString RtfDocument::PlainText() const
{
    QStringList lines;
    for (const RtfParagraph& paragraph : Paragraphs)
        lines << paragraph.PlainText();
    return lines.join(u'\n');
}

bool LooksLikeRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

RtfResult ReadRtf(const QByteArray& bytes)
{
    return Reader(bytes).Run();
}

} // namespace vardomel
