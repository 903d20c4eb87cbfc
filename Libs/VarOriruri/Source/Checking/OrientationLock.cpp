/*
 * Marks elements that a rule in an orientation media query turns by a quarter turn.
 * AnnotateOrientationLock gathers the rules under such a query, then walks the elements and
 * compares, for each matching rule, the turn the rule gives with the turn of the cascaded values.
 * The parsers turn lower-case CSS text into degrees, with nullopt for a value that gives no usable
 * turn, which is not the same as a turn of 0. MayLockOrientation stands apart: it looks at raw
 * text before any style is read.
 */
#include "Checking/OrientationLock.h"

#include "Checking/AttributeValues.h"
#include "Checking/PageStyles.h"
#include "Checking/XmlTreeWalk.h"
#include "Css/CssRule.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

namespace
{

// How close to a quarter turn counts as one, in degrees.
constexpr double kQuarterTurnSlack = 1;

bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

// An angle in degrees ("90deg", "1.5708rad", "100grad", "0.25turn", "0").
std::optional<double> ParseAngle(std::string_view text)
{
    const auto dimension = SplitCssDimension(text);
    if (!dimension)
        return std::nullopt;
    const auto& [number, unit] = *dimension;
    if (unit == "deg")
        return number;
    // 1.5708rad comes out slightly above 90, so callers compare with a slack and not for equality.
    if (unit == "rad")
        return number * 180 / std::numbers::pi;
    if (unit == "grad")
        return number * 0.9;
    if (unit == "turn")
        return number * 360;
    // Zero is the one angle that needs no unit: "0" gives 0, "90" gives none.
    if (unit.empty() && number == 0)
        return 0.0;
    return std::nullopt;
}

std::optional<double> ParseNumber(std::string_view text)
{
    // A unit makes the number invalid here, so an axis part such as "1deg" spoils the whole value.
    const auto dimension = SplitCssDimension(text);
    if (!dimension || !dimension->second.empty())
        return std::nullopt;
    return dimension->first;
}

// The arguments of a function, split on commas and white space.
std::vector<std::string_view> Arguments(std::string_view text)
{
    // The pieces are views into the caller's text and must not outlive it.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // The loop runs one step past the last character to close the last piece; the size test comes
    // first, so that text[i] is not read there.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ',' || text[i] == ' ' || text[i] == '\t' || text[i] == '\n')
        {
            // Runs of separators give no empty pieces: "0, 0" yields two.
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return pieces;
}

// CSS Transforms: the turn about the screen's axis that a transform list
// gives, in degrees; none when the list is not valid, so that it is ignored.
std::optional<double> TransformTurn(std::string_view value)
{
    if (value == "none")
        return 0.0;
    // Turns add up: "rotate(45deg) rotate(45deg)" gives 90. Other functions with a well-formed
    // name, such as scale, are passed over and add nothing.
    double turn = 0;
    size_t at = 0;
    while (at < value.size())
    {
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == '\n'))
            ++at;
        if (at == value.size())
            break;
        const size_t open = value.find('(', at);
        const size_t close = value.find(')', at);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        const std::string_view name = value.substr(at, open - at);
        const std::vector<std::string_view> arguments = Arguments(value.substr(open + 1, close - open - 1));
        // Moves past this function before the branches, so each of them goes on with the next one.
        at = close + 1;
        if (name == "rotate" || name == "rotatez")
        {
            const auto angle = arguments.size() == 1 ? ParseAngle(arguments[0]) : std::nullopt;
            if (!angle)
                return std::nullopt;
            turn += *angle;
        }
        else if (name == "rotate3d")
        {
            if (arguments.size() != 4)
                return std::nullopt;
            const auto x = ParseNumber(arguments[0]), y = ParseNumber(arguments[1]),
                       z = ParseNumber(arguments[2]);
            const auto angle = ParseAngle(arguments[3]);
            if (!x || !y || !z || !angle)
                return std::nullopt;
            // An axis pointing the other way reverses the turn: 0, 0, -1, 90deg adds -90. A tilted
            // axis adds nothing but keeps the list valid.
            if (*x == 0 && *y == 0 && *z != 0)
                turn += *z > 0 ? *angle : -*angle;
        }
        else if (name == "matrix" || name == "matrix3d")
        {
            // The first column starts with cos(a), sin(a).
            if (arguments.size() != (name == "matrix" ? 6u : 16u))
                return std::nullopt;
            // Only these two numbers matter for the turn: matrix(0, 1, -1, 0, 0, 0) gives atan2(1,
            // 0), which is 90 degrees.
            const auto a = ParseNumber(arguments[0]), b = ParseNumber(arguments[1]);
            if (!a || !b)
                return std::nullopt;
            turn += std::atan2(*b, *a) * 180 / std::numbers::pi;
        }
        else if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != name.npos)
            return std::nullopt;
    }
    return turn;
}

// The turn about the screen's axis that the rotate property gives:
// "90deg", "z 90deg", "0 0 1 90deg"; turns about other axes give none.
std::optional<double> RotateTurn(std::string_view value)
{
    if (value == "none")
        return 0.0;
    const std::vector<std::string_view> pieces = Arguments(value);
    if (pieces.size() == 1)
        return ParseAngle(pieces[0]);
    if (pieces.size() == 2)
    {
        // The axis may come before or after the angle: "z 90deg" and "90deg z" both give 90, while
        // "x 90deg" gives 0.
        const auto angle =
            ParseAngle(pieces[0] == "x" || pieces[0] == "y" || pieces[0] == "z" ? pieces[1] : pieces[0]);
        return angle && (pieces[0] == "z" || pieces[1] == "z") ? angle : std::optional<double>(0.0);
    }
    if (pieces.size() == 4)
    {
        const auto x = ParseNumber(pieces[0]), y = ParseNumber(pieces[1]), z = ParseNumber(pieces[2]);
        const auto angle = ParseAngle(pieces[3]);
        if (!x || !y || !z || !angle)
            return std::nullopt;
        return *x == 0 && *y == 0 && *z != 0 ? (*z > 0 ? *angle : -*angle) : 0.0;
    }
    return std::nullopt;
}

std::optional<double> TurnOf(std::string_view property, const utfstring& value)
{
    return property == "rotate" ? RotateTurn(value) : TransformTurn(value);
}

// Whether the rule sits under a media query on the orientation.
bool UnderOrientationQuery(const CCssEngine::CssStyleRule& rule)
{
    // Follows the whole chain of conditions, so the query need not be the rule's nearest at-rule.
    for (const CCssEngine::CssAtRule* at = rule.condition; at; at = at->condition)
    {
        // Lower-cased on a copy, since the rule is const and shared with the page's style.
        utfstring prelude = at->prelude;
        LowerAscii(prelude);
        if (at->name == "@media" && prelude.find("orientation") != utfstring::npos)
            return true;
    }
    return false;
}

bool IsQuarterTurn(double degrees)
{
    // Brings the angle into 0 up to 180, negative ones too: 270 and -90 both give 90, and 180
    // gives 0. A half turn is therefore no quarter turn.
    const double half = std::fmod(std::fmod(degrees, 180) + 180, 180);
    return std::fabs(half - 90) <= kQuarterTurnSlack;
}

} // namespace

bool MayLockOrientation(const char* styleSheetText)
{
    return styleSheetText && std::strstr(styleSheetText, "orientation") != nullptr;
}

void AnnotateOrientationLock(xmlNodePtr root, CPageStyles& styles)
{
    // The pointers are used after ForEachPageRule returns, so the rules must stay in place until
    // the walk ends.
    std::vector<const CCssEngine::CssStyleRule*> rules;
    styles.ForEachPageRule(
        [&](const CCssEngine::CssStyleRule& rule)
        {
            if (UnderOrientationQuery(rule))
                rules.push_back(&rule);
        });
    if (rules.empty())
        return;
    // When the styles are exhausted the walk stops, and the elements after that point get no mark.
    for (xmlNodePtr node = root; node && !styles.Exhausted(); node = NextInDocumentOrder(node, root))
    {
        if (!IsElement(node))
            continue;
        for (const CCssEngine::CssStyleRule* rule : rules)
        {
            bool matches = false;
            // One matching selector is enough; after it the || skips further calls of Matches.
            for (const auto& selector : rule->selectors)
                matches = matches || styles.Matches(*selector, node);
            if (!matches)
                continue;
            // The turn under the query against the turn the element has without it.
            double turned = 0;
            double usual = 0;
            bool turns = false;
            for (const char* property : {"transform", "rotate"})
            {
                std::optional<double> underQuery;
                // The last valid declaration wins. An invalid one after it leaves the earlier turn
                // in force, as CSS ignores it.
                for (const CssDeclaration& declaration : rule->declarations)
                    if (declaration.name == property)
                    {
                        utfstring value = declaration.value;
                        LowerAscii(value);
                        if (const auto turn = TurnOf(property, value))
                            underQuery = turn;
                    }
                const auto cascaded = styles.CascadedValue(node, property);
                const double outside = cascaded ? TurnOf(property, *cascaded).value_or(0) : 0;
                turns = turns || underQuery.has_value();
                // A property the rule does not set counts the same on both sides and cancels out.
                // With rotate 10deg outside and transform rotate(90deg) in the rule, turned is
                // 100, usual 10, and the difference 90.
                turned += underQuery.value_or(outside);
                usual += outside;
            }
            // IsHidden comes last, so it is asked only for elements that would otherwise be
            // marked.
            if (turns && IsQuarterTurn(turned - usual) && !styles.IsHidden(node))
            {
                xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-orientation-lock"),
                           reinterpret_cast<const xmlChar*>("1"));
                // One locking rule settles the element; the remaining rules could only set the
                // same mark.
                break;
            }
        }
    }
}
