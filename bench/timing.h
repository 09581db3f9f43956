// Timing helpers shared by the benchmarks that set a figure beside its reference: the median of a few
// runs and the closing line "<figure> <ms> ms | <reference> <ms> ms | x<ratio>".
#pragma once
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace orva::bench {

inline double median_ms(const std::function<void()>& f, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

inline void line(const char* figure, double ms, const char* reference, double ref_ms) {
    std::printf("%s %.2f ms | %s %.2f ms | x%.2f\n", figure, ms, reference, ref_ms, ms / ref_ms);
}

}  // namespace orva::bench
