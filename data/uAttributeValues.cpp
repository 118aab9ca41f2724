#include "data/uAttributeValues.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

struct DateAndTime
{
    QDate Date;
    QTime Time;
};

// Built from the calendar parts, so that no time-zone rule can move a stored value.
std::optional<DateAndTime> Decode(vardomel::TDateTime value)
{
    int year, month, day, hour, minute, second, millisecond;
    if (!vardomel::DecodeDateTime(value, &year, &month, &day, &hour, &minute, &second,
                                  &millisecond))
        return std::nullopt;
    return DateAndTime{QDate(year, month, day), QTime(hour, minute, second, millisecond)};
}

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

QString FixedDateText(vardomel::TDateTime value)
{
    const auto parts = Decode(value);
    return parts ? parts->Date.toString(kDateFormat) : QString();
}

QString FixedTimeText(vardomel::TDateTime value)
{
    const auto parts = Decode(value);
    return parts ? parts->Time.toString(kTimeFormat) : QString();
}

QString FixedDateTimeText(vardomel::TDateTime value)
{
    const auto parts = Decode(value);
    if (!parts)
        return {};
    QString text = parts->Date.toString(kDateFormat);
    if (parts->Time != QTime(0, 0))
        text += QLatin1Char(' ') + parts->Time.toString(kTimeFormat);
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
