#pragma once
// Uniform random numbers behind one seam, so that every weighted pick can be made deterministic.

#include <cstdint>
#include <functional>
#include <random>

namespace steplog {

// Returns values in [0, 1).
using UniformSource = std::function<double()>;

class Random {
public:
    explicit Random(uint64_t seed = std::random_device{}()) : engine_(seed) {}
    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
    }
    UniformSource Source() {
        return [this] { return Uniform(); };
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace steplog
