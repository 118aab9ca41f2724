#include "data/uAttributeValues.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

vardomel::TDateTime TimeOfDay(const QTime& time)
{
    return double(time.msecsSinceStartOfDay()) / double(vardomel::kMillisecondsPerDay);
}

double ToCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

AttributeInput Refused(const char* message)
{
    return {AttributeInput::Invalid, QString::fromLatin1(message)};
}

template <typename Value, typename Member>
AttributeInput Store(Member& member, const std::optional<Value>& parsed, const char* message)
{
    if (!parsed)
        return Refused(message);
    if (member == *parsed)
        return {AttributeInput::Unchanged, {}};
    member = *parsed;
    return {AttributeInput::Changed, {}};
}

} // namespace

namespace {

// The calendar parts of a stored value; false outside the calendar.
struct DateTimeParts
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

std::optional<DateTimeParts> PartsOf(vardomel::TDateTime value)
{
    DateTimeParts p;
    if (!vardomel::DecodeDateTime(value, &p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second,
                                  &p.Millisecond))
        return std::nullopt;
    return p;
}

// Writes the number with at least that many digits, zeros first. Lists show these texts by
// the ten thousand, where the general date formatter would take most of a fill's time.
QChar* PutDigits(QChar* out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
    return out + digits;
}

// yyyy-MM-dd (the decoded year lies in 1..9999).
QChar* PutDate(QChar* out, const DateTimeParts& p)
{
    out = PutDigits(out, p.Year, 4);
    *out++ = u'-';
    out = PutDigits(out, p.Month, 2);
    *out++ = u'-';
    return PutDigits(out, p.Day, 2);
}

// HH:mm:ss
QChar* PutTime(QChar* out, const DateTimeParts& p)
{
    out = PutDigits(out, p.Hour, 2);
    *out++ = u':';
    out = PutDigits(out, p.Minute, 2);
    *out++ = u':';
    return PutDigits(out, p.Second, 2);
}

constexpr int kDateLength = 10;
constexpr int kTimeLength = 8;

} // namespace

QString FixedDateText(vardomel::TDateTime value)
{
    const auto parts = PartsOf(value);
    if (!parts)
        return {};
    QString text(kDateLength, Qt::Uninitialized);
    PutDate(text.data(), *parts);
    return text;
}

QString FixedTimeText(vardomel::TDateTime value)
{
    const auto parts = PartsOf(value);
    if (!parts)
        return {};
    QString text(kTimeLength, Qt::Uninitialized);
    PutTime(text.data(), *parts);
    return text;
}

QString FixedDateTimeText(vardomel::TDateTime value)
{
    const auto parts = PartsOf(value);
    if (!parts)
        return {};
    // The time is left out only at midnight exactly, milliseconds included.
    const bool midnight =
        parts->Hour == 0 && parts->Minute == 0 && parts->Second == 0 && parts->Millisecond == 0;
    QString text(midnight ? kDateLength : kDateLength + 1 + kTimeLength, Qt::Uninitialized);
    QChar* out = PutDate(text.data(), *parts);
    if (!midnight) {
        *out++ = u' ';
        PutTime(out, *parts);
    }
    return text;
}

std::optional<vardomel::TDateTime> ParseFixedTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return TimeOfDay(time);
    }
    return std::nullopt;
}

std::optional<vardomel::TDateTime> ParseFixedDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QDate date = QDate::fromString(trimmed.left(blank), kDateFormat);
    if (!date.isValid())
        return std::nullopt;
    const vardomel::TDateTime day = vardomel::EncodeDate(date.year(), date.month(), date.day());
    if (blank < 0)
        return day;
    const auto time = ParseFixedTime(trimmed.mid(blank + 1));
    if (!time)
        return std::nullopt;
    return day + *time;
}

std::optional<double> ParseFixedNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseFixedInteger(const QString& text)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

AttributeDataType DataTypeOf(const TATTRIBUTES& attribute)
{
    const int type = attribute.ATRKIND % 100;
    return type >= MoneyAttribute && type <= DateTimeAttribute ? AttributeDataType(type)
                                                               : TextAttribute;
}

AttributeInput ApplyAttributeInput(TATTRIBUTES& attribute, const QString& typed)
{
    switch (DataTypeOf(attribute)) {
    case MoneyAttribute: {
        std::optional<double> cents = ParseFixedNumber(typed);
        if (cents)
            cents = ToCents(*cents);
        return Store(attribute.ATRFLOAT, cents, "\" is not valid Currency.");
    }
    case IntegerAttribute:
        return Store(attribute.ATRINTG, ParseFixedInteger(typed), "\" is not valid integer.");
    case FloatAttribute:
        return Store(attribute.ATRFLOAT, ParseFixedNumber(typed), "\" is not valid Float.");
    case DateAttribute:
        return {AttributeInput::Unchanged, {}};
    case TimeAttribute:
        return Store(attribute.ATRDATE, ParseFixedTime(typed), "\" is not valid time.");
    case DateTimeAttribute:
        return Store(attribute.ATRDATE, ParseFixedDateTime(typed), "\" is not valid stamp.");
    case TextAttribute:
        break;
    }
    if (attribute.ATRSTRING.str() == typed)
        return {AttributeInput::Unchanged, {}};
    attribute.ATRSTRING = typed;
    return {AttributeInput::Changed, {}};
}
