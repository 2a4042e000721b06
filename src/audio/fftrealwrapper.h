#pragma once
// Forward transform of 4096 real values, unscaled, in half-complex order:
// output[k] is the real part of bin k (0 <= k <= N/2), output[N/2 + k] the
// imaginary part of bin k (0 < k < N/2).

struct kiss_fftr_state;

class FFTRealWrapper
{
public:
    static constexpr int Length = 4096;

    FFTRealWrapper();
    ~FFTRealWrapper();
    FFTRealWrapper(const FFTRealWrapper &) = delete;
    FFTRealWrapper &operator=(const FFTRealWrapper &) = delete;

    void calculateFFT(float *output, const float *input);

private:
    kiss_fftr_state *m_config;
    struct Bins;
    Bins *m_bins;   // the library's complex result before it is rearranged
};
