/*
 * Defines the shared sequence and its skip-ahead, which folds any number of draws into one
 * multiply-add.
 */
#include "core/random_generator.h"

constinit RandomGenerator processRandom;

int NextRandom()
{
    return processRandom.Next();
}

std::uint32_t AdvanceState(std::uint32_t state, std::uint64_t steps)
{
    return oneDraw.Repeated(steps).Apply(state);
}

void RandomGenerator::Advance(std::uint64_t steps)
{
    state = AdvanceState(state, steps);
}
