/*
 * Derives a migration step's version from its class name, orders steps by that number, and reads
 * numbers that may be stored as text. versionNumber() passes the registered type name to
 * versionOf(), and compareTo() compares two such results, so the order of steps rests on their
 * class names and no version is stored. A name or text that cannot be read in full throws instead
 * of giving a partial number.
 */
#include "framework/persistence/BaseMigration.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace Telvo {

std::string BaseMigration::migration(const std::string& /*json*/, std::string_view /*fileName*/) {
    throw std::logic_error(fmt::format("[BaseMigration::migration] not implemented by {0}", typeName()));
}

std::int32_t BaseMigration::versionOf(std::string_view className) {
    std::string digits;
    for (char c : className) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u != 'V') digits.push_back(u);
    }
    std::int32_t v = 0;
    const char* end = digits.data() + digits.size();
    const auto [p, ec] = std::from_chars(digits.data(), end, v);
    // The empty test comes first because front() needs a character, and the sign test is there
    // because from_chars accepts a minus. from_chars also reports success when it stops early, so
    // p != end is what turns away V12a, while ec catches a number above 2147483647.
    if (digits.empty() || digits.front() == '-' || ec != std::errc() || p != end)
        throw std::invalid_argument(fmt::format(
            "[BaseMigration::versionOf] '{0}' is not a migration step name: V followed by the digits of "
            "a version",
            className));
    return v;
}

std::int32_t BaseMigration::versionNumber() const { return versionOf(typeName()); }

int BaseMigration::compareTo(const BaseMigration& other) const {
    const std::int32_t a = versionNumber();
    const std::int32_t b = other.versionNumber();
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string BaseMigration::toString() const { return sceneObject().name(); }

double BaseMigration::toDouble(const engine::Value& value) {
    if (value.isNumber()) return value.asDouble();
    if (value.isString()) {
        const std::string& s = value.asString();
        double d = 0;
        const char* begin = s.data();
        const char* end = s.data() + s.size();
        // from_chars takes no leading plus, so it is skipped here: +2.5 reads as 2.5.
        if (begin != end && *begin == '+') ++begin;
#ifdef __EMSCRIPTEN__
        // libc++ 14 has no floating-point from_chars: the same plain decimal forms through strtod.
        const std::string text(begin, end);
        char* stop = nullptr;
        // strtod would also skip leading blanks and read hexadecimal, so the first character and
        // any x are checked beforehand.
        if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.') &&
            text.find_first_of("xX") == std::string::npos) {
            d = std::strtod(text.c_str(), &stop);
            if (stop == text.c_str() + text.size()) return d;
        }
#else
        const auto [p, ec] = std::from_chars(begin, end, d);
        if (begin != end && ec == std::errc() && p == end) return d;
#endif
        throw std::invalid_argument(fmt::format("[BaseMigration::toDouble] '{0}' is not a number", s));
    }
    throw std::invalid_argument(
        fmt::format("[BaseMigration::toDouble] {0} is not a number", engine::Value::kindName(value.kind())));
}

ENGINE_TYPE(BaseMigration, engine::Component)

}  // namespace Telvo
