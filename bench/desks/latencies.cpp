/*
 * Gathers times and errors from many desk threads under one mutex and computes the percentiles
 * only when asked.
 */
#include "desks/latencies.h"

#include <algorithm>
#include <cmath>

namespace korvel::bench {

void Latencies::add(const QString& action, double ms) {
    const std::lock_guard lock(mutex_);
    // An action is listed when either map first meets it, so one that only ever fails still gets
    // its row.
    if (!samples_.contains(action) && !errors_.contains(action))
        order_.append(action);
    samples_[action].push_back(ms);
}

void Latencies::error(const QString& action, const QString& text) {
    const std::lock_guard lock(mutex_);
    if (!samples_.contains(action) && !errors_.contains(action))
        order_.append(action);
    ++errors_[action];
    // Keeps ten texts of at most 300 characters; errors_ goes on counting the rest.
    if (firstErrors_.size() < 10)
        firstErrors_.append(action + u": "_qs + text.left(300));
}

Latencies::Figures Latencies::of(const QString& action) const {
    const std::lock_guard lock(mutex_);
    Figures f;
    f.errors = errors_.value(action);
    // value() returns a copy, so sorting leaves the samples as recorded.
    std::vector<double> v = samples_.value(action);
    if (v.empty())
        return f;
    std::sort(v.begin(), v.end());
    // The nearest-rank percentile.
    auto at = [&](double p) {
        // With 10 samples, p95 gives rank 10, the largest, and p50 rank 5. The clamp keeps the
        // index inside the vector.
        const size_t rank = size_t(std::ceil(p * double(v.size())));
        return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    };
    f.count = int(v.size());
    f.p50 = at(0.50);
    f.p95 = at(0.95);
    f.p99 = at(0.99);
    f.max = v.back();
    return f;
}

QStringList Latencies::actions() const {
    const std::lock_guard lock(mutex_);
    return order_;
}

int Latencies::errors() const {
    const std::lock_guard lock(mutex_);
    int n = 0;
    for (int e : errors_)
        n += e;
    return n;
}

}  // namespace korvel::bench
