// number_range.h - numbers read from files or the host, converted only when in range.
//
// Converting a double outside a type's range (or NaN) to an integer is
// undefined behaviour; every number that comes from outside goes through here.
//
//   auto type = engine::numberInRange<int>(value, 0, 2);   // nullopt for 9e69, NaN, -1
//   if (!type) outOfRange.push_back("positionType");
#pragma once

#include <optional>
#include <type_traits>

namespace engine {

// `value` converted to T when lowest <= value <= highest (NaN never is); else nullopt.
// Integer types truncate toward zero, as a cast does.
template <class T>
std::optional<T> numberInRange(double value, T lowest, T highest) {
    // Wider integers have limits a double cannot hold exactly.
    static_assert(std::is_floating_point_v<T> || sizeof(T) <= 4);
    if (!(value >= static_cast<double>(lowest) && value <= static_cast<double>(highest)))
        return std::nullopt;
    return static_cast<T>(value);
}

}  // namespace engine
