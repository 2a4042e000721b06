/*
 * Wraps the kiss_fftr real transform; the plan and bin buffer are reused between calls, so one
 * object must not serve two threads at once.
 */
#include "audio/fftrealwrapper.h"

#include <kiss_fftr.h>

#include <vector>

struct FFTRealWrapper::Bins
{
    std::vector<kiss_fft_cpx> values = std::vector<kiss_fft_cpx>(Length / 2 + 1);
};

FFTRealWrapper::FFTRealWrapper()
    : m_config(kiss_fftr_alloc(Length, 0, nullptr, nullptr))
    , m_bins(new Bins)
{
}

FFTRealWrapper::~FFTRealWrapper()
{
    kiss_fftr_free(m_config);
    delete m_bins;
}

void FFTRealWrapper::calculateFFT(float *output, const float *input)
{
    kiss_fft_cpx *bins = m_bins->values.data();
    kiss_fftr(m_config, input, bins);
    constexpr int half = Length / 2;
    for (int k = 0; k <= half; ++k)
        output[k] = bins[k].r;
    // Bins 0 and 2048 have no imaginary part for real input; 2049 + 2047 values fill 4096.
    for (int k = 1; k < half; ++k)
        output[half + k] = bins[k].i;
}
