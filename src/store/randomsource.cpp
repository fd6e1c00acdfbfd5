/*
 * Seeds a Mersenne twister from the high-resolution clock, or once from a fixed seed, and draws
 * bounded uniform numbers from it.
 */
#include "randomsource.h"

#include <chrono>

namespace vextor {

StandardRandomSource::StandardRandomSource()
{
    reseed();
    // The constructor's own reseed is not counted; a fixed source still counts every request while
    // keeping its sequence.
    m_reseeds = 0;
}

StandardRandomSource::StandardRandomSource(quint32 fixedSeed)
    : m_engine(fixedSeed)
    , m_fixed(true)
{
}

void StandardRandomSource::reseed()
{
    ++m_reseeds;
    if (m_fixed)
        return;
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{quint32(ticks), quint32(quint64(ticks) >> 32)};
    m_engine.seed(seed);
}

quint32 StandardRandomSource::bounded(quint32 bound)
{
    std::uniform_int_distribution<quint32> pick(0, bound - 1);
    return pick(m_engine);
}

} // namespace vextor
