#include "core/random_generator.h"

constinit RandomGenerator processRandom;

int NextRandom()
{
    return processRandom.Next();
}

std::uint32_t AdvanceState(std::uint32_t state, std::uint64_t steps)
{
    // Compose the affine step x -> m x + c with itself by repeated squaring.
    std::uint32_t accMul = 1;
    std::uint32_t accAdd = 0;
    std::uint32_t curMul = RandomGenerator::multiplier;
    std::uint32_t curAdd = RandomGenerator::increment;
    while (steps != 0) {
        if ((steps & 1u) != 0) {
            accMul = accMul * curMul;
            accAdd = accAdd * curMul + curAdd;
        }
        curAdd = curAdd * curMul + curAdd;
        curMul = curMul * curMul;
        steps >>= 1;
    }
    return state * accMul + accAdd;
}

void RandomGenerator::Advance(std::uint64_t steps)
{
    state = AdvanceState(state, steps);
}
