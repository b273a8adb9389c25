#pragma once
// The enumerations of the profile records. Their names are the texts stored in the profile
// document, so EnumNames<T> below is part of the file format.

#include <array>
#include <optional>
#include <string_view>

namespace steplog {

// The player's own verdict on a result; None is never kept in a stored result.
enum class ResultMark { None = 0, Bad = 1, Avg = 2, Good = 3 };

// How much the player wants to play a chart; Ban excludes it.
enum class ChartPriority { Ban = -1, Default = 0, P1 = 1, P2 = 2, P3 = 3, P4 = 4 };

// How hard a chart feels, L0 (easiest) to L5.
enum class Attitude { Undefined = 0, L0 = 1, L1 = 2, L2 = 3, L3 = 4, L4 = 5, L5 = 6 };

template <class T>
struct EnumNames;

template <>
struct EnumNames<ResultMark> {
    static constexpr int first = 0;
    static constexpr std::array<std::string_view, 4> names{"None", "Bad", "Avg", "Good"};
};
template <>
struct EnumNames<ChartPriority> {
    static constexpr int first = -1;
    static constexpr std::array<std::string_view, 6> names{"Ban", "Default", "P1", "P2", "P3", "P4"};
};
template <>
struct EnumNames<Attitude> {
    static constexpr int first = 0;
    static constexpr std::array<std::string_view, 7> names{"Undefined", "L0", "L1", "L2", "L3", "L4", "L5"};
};

// The stored name of a value; "" for a value outside the enumeration.
template <class T>
constexpr std::string_view EnumName(T value) {
    int index = static_cast<int>(value) - EnumNames<T>::first;
    if (index < 0 || index >= static_cast<int>(EnumNames<T>::names.size())) return {};
    return EnumNames<T>::names[static_cast<size_t>(index)];
}

// The value with that exact name, or nothing (no logging; JSU::ParseEnum logs).
template <class T>
constexpr std::optional<T> EnumFromName(std::string_view name) {
    const auto& names = EnumNames<T>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<T>(static_cast<int>(i) + EnumNames<T>::first);
    return std::nullopt;
}

}  // namespace steplog
