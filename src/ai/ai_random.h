#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <utility>

namespace kestrin {

// The computer player's random generator.
using AiRandom = std::mt19937_64;

// A generator seeded with `seed`, or from std::random_device when there is none.
inline AiRandom makeAiRandom(std::optional<std::uint64_t> seed = std::nullopt) {
    if (seed) return AiRandom(*seed);
    std::random_device device;
    return AiRandom((std::uint64_t{device()} << 32) | device());
}

// A draw uniform in [0, 1) from the top 53 bits of one output.
inline double uniformUnit(AiRandom& random) {
    return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

// A uniform shuffle of [first, first + count) for count ≤ 1024. Fisher–Yates from the back,
// drawing the swap positions six at a time from one output by batched multiply-and-reject
// (Brackett-Rozinsky & Lemire, "Batched Ranged Random Integer Generation"), which keeps the
// result exactly uniform with a third of the generator calls of one position per half word.
__extension__ using Uint128 = unsigned __int128;

template <typename T>
void shuffleUniform(T* first, int count, AiRandom& random) {
    constexpr int kBatch = 6;  // 1024^6 < 2^64: the product of the bounds fits one word
    std::uint64_t n = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    std::uint64_t positions[kBatch];
    while (n > 1) {
        const int k = static_cast<int>(std::min<std::uint64_t>(kBatch, n - 1));
        auto draw = [&] {
            std::uint64_t fraction = random();
            for (int i = 0; i < k; ++i) {
                const Uint128 product = static_cast<Uint128>(n - i) * fraction;
                positions[i] = static_cast<std::uint64_t>(product >> 64);
                fraction = static_cast<std::uint64_t>(product);
            }
            return fraction;
        };
        std::uint64_t fraction = draw();
        std::uint64_t bounds = 1;
        for (int i = 0; i < k; ++i) bounds *= n - i;
        if (fraction < bounds) {
            const std::uint64_t threshold = -bounds % bounds;  // 2^64 mod bounds
            while (fraction < threshold) fraction = draw();
        }
        for (int i = 0; i < k; ++i) std::swap(first[n - 1 - i], first[positions[i]]);
        n -= k;
    }
}

}  // namespace kestrin
