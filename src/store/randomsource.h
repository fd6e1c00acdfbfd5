#pragma once

#include <QtGlobal>

#include <random>

namespace vextor {

// The generator behind the random draw. The draw reseeds it once per draw that it does
// not refuse; a test gives it a fixed seed and keeps the sequence.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Seeds the generator afresh (production: from the clock).
    virtual void reseed() = 0;
    // A uniform whole number in [0, bound); bound is at least 1.
    virtual quint32 bounded(quint32 bound) = 0;
};

// A Mersenne twister. With a seed given it never reseeds, so a test sees a fixed
// sequence and can count how often the draw asked for a new seed.
class StandardRandomSource : public RandomSource
{
public:
    StandardRandomSource();                       // reseeds from the clock
    explicit StandardRandomSource(quint32 fixedSeed);

    void reseed() override;
    quint32 bounded(quint32 bound) override;
    int reseedCount() const { return m_reseeds; }

private:
    std::mt19937 m_engine;
    bool m_fixed = false;
    int m_reseeds = 0;
};

} // namespace vextor
