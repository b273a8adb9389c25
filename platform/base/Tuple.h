#pragma once
// The app's own one-, two- and three-item tuples (level pairs, weighted picks, ordering keys). Items
// are plain read-write fields, so a tuple may be changed after creation; each larger tuple derives
// from the smaller one. Tuple<>::Create makes one from its items:
//   auto levels = Tuple<>::Create(10, 12);  // Tuple<int, int>, levels.Item1 == 10

#include <utility>

namespace steplog {

template <class... T>
struct Tuple;

template <class T1>
struct Tuple<T1> {
    T1 Item1{};

    Tuple() = default;
    explicit Tuple(T1 item1) : Item1(std::move(item1)) {}
    bool operator==(const Tuple& other) const = default;
};

template <class T1, class T2>
struct Tuple<T1, T2> : Tuple<T1> {
    T2 Item2{};

    Tuple() = default;
    Tuple(T1 item1, T2 item2) : Tuple<T1>(std::move(item1)), Item2(std::move(item2)) {}
    bool operator==(const Tuple& other) const = default;
};

template <class T1, class T2, class T3>
struct Tuple<T1, T2, T3> : Tuple<T1, T2> {
    T3 Item3{};

    Tuple() = default;
    Tuple(T1 item1, T2 item2, T3 item3)
        : Tuple<T1, T2>(std::move(item1), std::move(item2)), Item3(std::move(item3)) {}
    bool operator==(const Tuple& other) const = default;
};

// The factory: Tuple<>::Create(a), Tuple<>::Create(a, b), Tuple<>::Create(a, b, c).
template <>
struct Tuple<> {
    template <class T1>
    static Tuple<T1> Create(T1 item1) {
        return Tuple<T1>(std::move(item1));
    }
    template <class T1, class T2>
    static Tuple<T1, T2> Create(T1 item1, T2 item2) {
        return Tuple<T1, T2>(std::move(item1), std::move(item2));
    }
    template <class T1, class T2, class T3>
    static Tuple<T1, T2, T3> Create(T1 item1, T2 item2, T3 item3) {
        return Tuple<T1, T2, T3>(std::move(item1), std::move(item2), std::move(item3));
    }
};

}  // namespace steplog
