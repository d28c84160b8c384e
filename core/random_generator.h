#pragma once

#include <cstdint>

// The demo's one pseudo-random sequence: a 32-bit linear congruential generator.
// The program uses a single process-wide instance (seed 1, never reseeded), shared by
// map generation and the random wall colours; tests and tools may own their own.
class RandomGenerator {
public:
    static constexpr std::uint32_t multiplier = 214013u;
    static constexpr std::uint32_t increment = 2531011u;

    std::uint32_t state = 1;

    // One step; returns a value in 0..32767.
    int Next()
    {
        state = state * multiplier + increment;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }

    // Moves the sequence on by `steps` draws in O(log steps), as if Next() had been
    // called that many times.
    void Advance(std::uint64_t steps);
};

// The effect of some number of draws on the generator state: state -> multiplier * state
// + increment (modulo 2^32). Jumps compose exactly, so any number of draws is one
// multiply-add away.
struct GeneratorJump {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    constexpr std::uint32_t Apply(std::uint32_t state) const { return state * multiplier + increment; }

    // This jump followed by `next`.
    constexpr GeneratorJump Then(GeneratorJump next) const
    {
        return {multiplier * next.multiplier, increment * next.multiplier + next.increment};
    }

    // This jump `count` times over, by repeated squaring.
    constexpr GeneratorJump Repeated(std::uint64_t count) const
    {
        GeneratorJump result;
        GeneratorJump square = *this;
        while (count != 0) {
            if ((count & 1u) != 0) {
                result = result.Then(square);
            }
            square = square.Then(square);
            count >>= 1;
        }
        return result;
    }
};

// One draw, Next()'s step.
constexpr GeneratorJump oneDraw{RandomGenerator::multiplier, RandomGenerator::increment};

// The state after `steps` draws starting from `state`.
std::uint32_t AdvanceState(std::uint32_t state, std::uint64_t steps);

// The process-wide sequence. Constant-initialised, so it is ready before any static
// constructor draws from it.
extern constinit RandomGenerator processRandom;

// One draw from the process-wide sequence.
int NextRandom();
