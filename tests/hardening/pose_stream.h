#pragma once
// Reproducible streams of numbers for the hardening tests: SplitMix64, which is defined
// bit for bit (unlike the standard library's distributions), so a seed names the same
// poses and the same key streams on every compiler.

#include <cstdint>
#include <cstdlib>
#include <string>

namespace hardening {

class Stream {
public:
    explicit Stream(std::uint64_t seed) : state(seed) {}

    // The stream of item `index` of a run seeded with `seed`: any item can be replayed
    // without the ones before it.
    static Stream ForItem(std::uint64_t seed, std::uint64_t index)
    {
        Stream mixer(seed ^ (index * 0xD1B54A32D192ED03ull));
        return Stream(mixer.Next());
    }

    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    // Uniform in [low, high).
    double Between(double low, double high) { return low + (high - low) * Unit(); }

    // Uniform in 0..count-1 (count > 0; the bias is far below anything a test could see).
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }

    bool OneIn(int count) { return Below(count) == 0; }

private:
    std::uint64_t state;
};

// A seed from the environment variable `name` (decimal or 0x hex), or `fallback`.
inline std::uint64_t SeedFromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::strtoull(text, nullptr, 0);
}

}  // namespace hardening
