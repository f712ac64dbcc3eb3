/*
 * Turns the process's LC_TIME locale into a DateTimeFormat: POSIX conversion strings become a
 * short date pattern in letters, and clock settings. Both go through the same two steps, first
 * spelling out conversions that stand for others, then splitting the text into literals and
 * conversions. The date side maps these pieces to fields, and the time side searches them for the
 * hour and what surrounds it. What the locale leaves empty or unusable keeps the value that
 * DateTimeFormat starts with. The program has to select its locale with setlocale first, since a
 * process starts in "C".
 */
#include "settings/date_time_format.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <vector>

namespace snmpcfg {
namespace {

// One piece of a POSIX format: literal text, or a conversion letter with
// whether its flags ask for no padding or for zero padding.
struct FormatPiece {
    // Decides which members count: `letter` and the padding flags when true, `text` when false.
    bool conversion = false;
    char letter = 0;
    std::string text;
    bool noPadding = false;
    bool zeroPadding = false;
};

// What a conversion that stands for others spells out, "" for any other.
std::string_view Composite(char letter, std::string_view tFmtAmPm)
{
    switch (letter) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return tFmtAmPm;
    default: return "";
    }
}

// Spells out the conversions that stand for others ("%r" for tFmtAmPm).
std::string ExpandPosixFormat(std::string_view format, std::string_view tFmtAmPm, int depth = 0)
{
    std::string expanded;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool conversion = format[i] == '%' && i + 1 < format.size();
        const std::string_view with = conversion ? Composite(format[i + 1], tFmtAmPm) : "";
        // The depth limit ends the recursion should the locale's own 12-hour format contain "%r";
        // at depth 3 the conversion is copied as it stands. Only a letter directly after the "%"
        // is spelled out, so "%-D" is kept whole.
        if (conversion && !with.empty() && depth < 3) {
            expanded += ExpandPosixFormat(with, tFmtAmPm, depth + 1);
        } else if (conversion) {
            expanded.append(format.substr(i, 2));  // keeps "%%" from pairing with what follows
        } else {
            expanded += format[i];
            continue;
        }
        ++i;
    }
    return expanded;
}

// Reads one conversion that starts after its "%": flags, width, the E and O
// modifiers, then the letter (0 when the format ends first).
FormatPiece ReadConversion(std::string_view format, std::size_t& i)
{
    FormatPiece piece;
    piece.conversion = true;
    for (; i < format.size() && std::string_view("-_0^#").find(format[i]) != std::string_view::npos; ++i) {
        // "_" pads with spaces, which counts here as no padding, the same as "-".
        piece.noPadding = piece.noPadding || format[i] == '-' || format[i] == '_';
        piece.zeroPadding = piece.zeroPadding || format[i] == '0';
    }
    while (i < format.size() && std::string_view("0123456789EO").find(format[i]) != std::string_view::npos) ++i;
    if (i < format.size()) piece.letter = format[i++];
    return piece;
}

// Splits a format into literal text and conversions. "%%" is a literal "%".
std::vector<FormatPiece> SplitPosixFormat(std::string_view format)
{
    std::vector<FormatPiece> pieces;
    auto literal = [&pieces](std::string_view text) {
        // Neighbouring literals join into one piece, so two literal pieces never follow each
        // other. ApplyPosixTimeFormat relies on this to find the whole separator in a single
        // piece.
        if (pieces.empty() || pieces.back().conversion) pieces.push_back(FormatPiece{});
        pieces.back().text.append(text);
    };
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            literal(format.substr(i++, 1));
            continue;
        }
        const FormatPiece piece = ReadConversion(format, ++i);
        if (piece.letter == '%') {
            literal("%");
        } else if (piece.letter != 0) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

// The short date letters for one conversion, "" for one that is no date field.
std::string DateField(const FormatPiece& piece)
{
    switch (piece.letter) {
    case 'd': return piece.noPadding ? "d" : "dd";
    // "%e" pads with a space by default, so it takes two digits only with the "0" flag, the
    // reverse of "%d".
    case 'e': return piece.zeroPadding ? "dd" : "d";
    case 'm': return piece.noPadding ? "m" : "mm";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    default: return "";
    }
}

// A date format as fields and the literal text around them: literal text
// (possibly empty) takes the even places, the fields the odd ones, so that the
// list starts and ends with literal text.
std::vector<std::string> DateFieldsAndText(std::string_view dFmt)
{
    // "%d.%m.%Y" gives "", "dd", ".", "mm", ".", "yyyy", "". A conversion that is no date field is
    // dropped, and the text on both sides of it runs together in one place.
    std::vector<std::string> parts(1);
    for (const FormatPiece& piece : SplitPosixFormat(ExpandPosixFormat(dFmt, ""))) {
        const std::string field = piece.conversion ? DateField(piece) : "";
        if (!piece.conversion) {
            parts.back() += piece.text;
        } else if (!field.empty()) {
            parts.push_back(field);
            parts.emplace_back();
        }
    }
    return parts;
}

bool IsCLocale(const char* name)
{
    const std::string_view locale = name != nullptr ? name : "C";
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// Copies the text at once, because a later nl_langinfo or setlocale call may overwrite the buffer
// it points to.
std::string LangInfo(nl_item item)
{
    const char* text = nl_langinfo(item);
    return text != nullptr ? text : "";
}

// A name that the locale leaves empty does not replace the one already in `names`.
template <std::size_t N>
void ReadNames(const std::array<nl_item, N>& items, std::array<std::string, N>& names)
{
    for (std::size_t i = 0; i < N; ++i) {
        std::string name = LangInfo(items[i]);
        if (!name.empty()) names[i] = std::move(name);
    }
}

void ReadNames(DateTimeFormat& format)
{
    ReadNames(std::array<nl_item, 12>{ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6, ABMON_7,
                                      ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12},
              format.shortMonthNames);
    ReadNames(std::array<nl_item, 12>{MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9,
                                      MON_10, MON_11, MON_12},
              format.longMonthNames);
    ReadNames(std::array<nl_item, 7>{ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7},
              format.shortDayNames);
    ReadNames(std::array<nl_item, 7>{DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7}, format.longDayNames);
}

}  // namespace

// The first text between two fields becomes the separator, and the pattern shows "/" wherever that
// text recurs between fields. "%Y. %m. %d." gives the pattern "yyyy/mm/dd." with the separator ".
// "; text before the first field and after the last stays as written.
DatePattern DatePatternFromPosix(std::string_view dFmt)
{
    const std::vector<std::string> parts = DateFieldsAndText(dFmt);
    DatePattern result{"", "/"};
    const std::size_t last = parts.size() - 1;
    if (last == 0) return result;  // no date field at all
    // `last` is twice the number of fields, so 4 means at least two. With a single field, parts[2]
    // is the text after it and separates nothing.
    if (last >= 4 && !parts[2].empty()) result.separator = parts[2];
    for (std::size_t i = 0; i <= last; ++i) {
        const bool betweenFields = i % 2 == 0 && i != 0 && i != last;
        result.pattern += betweenFields && parts[i] == result.separator ? "/" : parts[i];
    }
    return result;
}

// Changes only what `tFmt` tells; without an hour conversion `format` stays untouched.
void ApplyPosixTimeFormat(std::string_view tFmt, std::string_view tFmtAmPm, DateTimeFormat& format)
{
    const std::vector<FormatPiece> pieces = SplitPosixFormat(ExpandPosixFormat(tFmt, tFmtAmPm));
    const auto is = [](std::string_view letters) {
        return [letters](const FormatPiece& piece) {
            return piece.conversion && letters.find(piece.letter) != std::string_view::npos;
        };
    };
    const auto hour = std::find_if(pieces.begin(), pieces.end(), is("HkIl"));
    if (hour == pieces.end()) return;
    format.twelveHourClock = hour->letter == 'I' || hour->letter == 'l';
    // "%H" and "%I" have a leading zero unless a flag removes it; "%k" and "%l" have one only with
    // the "0" flag. So "%-I" gives a 12-hour clock without the zero.
    const bool paddedByDefault = hour->letter == 'H' || hour->letter == 'I';
    format.hourLeadingZero = paddedByDefault ? !hour->noPadding : hour->zeroPadding;

    const auto designator = std::find_if(pieces.begin(), pieces.end(), is("pP"));
    if (designator != pieces.end()) format.designatorBefore = designator < hour;

    const auto between = hour + 1;
    // The size test comes first, as the hour may be the last piece or next to last. In "%H:%M:%S"
    // the pieces after the hour are ":" and "%M", so ":" becomes the separator.
    const bool minutesFollow = pieces.end() - between >= 2 && is("M")(between[1]);
    if (minutesFollow && !between->conversion && !between->text.empty()) format.timeSeparator = between->text;
}

DateTimeFormat CurrentDateTimeFormat()
{
    DateTimeFormat format;
    // A null second argument only asks for the current locale's name and changes nothing.
    if (IsCLocale(std::setlocale(LC_TIME, nullptr))) return format;

    const std::string dFmt = LangInfo(D_FMT);
    if (!dFmt.empty()) {
        DatePattern date = DatePatternFromPosix(dFmt);
        // Pattern and separator are replaced together, because the "/" in the pattern stands for
        // this separator.
        if (!date.pattern.empty()) {
            format.shortDatePattern = std::move(date.pattern);
            format.dateSeparator = std::move(date.separator);
        }
    }
    ApplyPosixTimeFormat(LangInfo(T_FMT), LangInfo(T_FMT_AMPM), format);
    // Locales with a 24-hour clock often have no designators; the existing ones then stay.
    if (std::string am = LangInfo(AM_STR); !am.empty()) format.amDesignator = std::move(am);
    if (std::string pm = LangInfo(PM_STR); !pm.empty()) format.pmDesignator = std::move(pm);
    ReadNames(format);
    return format;
}

}  // namespace snmpcfg
