/*
 * Keeps the service's counters under one mutex and prints them in the Prometheus text format.
 * answered, converted, slidesRendered and failed are called as work finishes; text reads the
 * counters together with gauges the caller supplies, writing each family's HELP and TYPE lines
 * before its samples.
 */
#include "server/Metrics.h"

#include "server/HttpError.h"

namespace dw::server {

void Metrics::answered(const QString& route, int status) {
    const std::lock_guard lock(mutex_);
    // Keyed by route and status, so each pair counts separately; operator[] starts a new pair at
    // zero.
    ++requests_[{route, status}];
}

void Metrics::converted(double seconds) {
    const std::lock_guard lock(mutex_);
    // Buckets are cumulative: every bound at or above the duration is counted, so with bounds of 1
    // and 5 a 0.8 second conversion raises both and a 3 second one only the 5.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            ++buckets_[i];
        }
    }
    ++durationCount_;
    durationSum_ += seconds;
}

void Metrics::slidesRendered(int count) {
    const std::lock_guard lock(mutex_);
    slides_ += static_cast<quint64>(count);
}

void Metrics::failed(const QString& cause) {
    const std::lock_guard lock(mutex_);
    // Keyed by whatever code string the caller passes; text prints only the codes that codeOfKind
    // produces.
    ++failures_[cause];
}

QByteArray Metrics::text(const Gauges& gauges) const {
    const std::lock_guard lock(mutex_);
    QByteArray out;
    const auto family = [&](const char* name, const char* type, const char* help) {
        out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
    };
    const auto line = [&](const QByteArray& name, double value) {
        // Precision 15 keeps counts of up to 15 digits in plain form instead of an exponent.
        out += name + ' ' + QByteArray::number(value, 'g', 15) + '\n';
    };

    family("dapplewick_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& [key, count] : requests_) {
        line("dapplewick_requests_total{route=\"" + key.first.toUtf8() + "\",code=\"" +
                 QByteArray::number(key.second) + "\"}",
             static_cast<double>(count));
    }
    family("dapplewick_conversion_duration_seconds", "histogram",
           "Time from a conversion request's headers to its answer.");
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        line("dapplewick_conversion_duration_seconds_bucket{le=\"" +
                 QByteArray::number(kBuckets[i]) + "\"}",
             static_cast<double>(buckets_[i]));
    }
    // The +Inf bucket is the total count, as a Prometheus histogram requires.
    line("dapplewick_conversion_duration_seconds_bucket{le=\"+Inf\"}",
         static_cast<double>(durationCount_));
    line("dapplewick_conversion_duration_seconds_sum", durationSum_);
    line("dapplewick_conversion_duration_seconds_count", static_cast<double>(durationCount_));

    family("dapplewick_slides_rendered_total", "counter", "Slides rendered into pictures.");
    line("dapplewick_slides_rendered_total", static_cast<double>(slides_));

    family("dapplewick_failures_total", "counter", "Presentations that failed, by cause.");
    // Every kind is printed, with 0 when never counted, so each cause series exists from the
    // start.
    for (auto kind = 0; kind <= static_cast<int>(kLastFailureKind); ++kind) {
        const QString code = codeOfKind(static_cast<FailureKind>(kind));
        const auto found = failures_.find(code);
        line("dapplewick_failures_total{cause=\"" + code.toUtf8() + "\"}",
             found == failures_.end() ? 0.0 : static_cast<double>(found->second));
    }
    family("dapplewick_helpers", "gauge", "Helpers the service may run at once.");
    // Gauges come from the caller's snapshot and are not stored here.
    line("dapplewick_helpers", gauges.helpers);
    family("dapplewick_helpers_busy", "gauge", "Helpers at work on a presentation.");
    line("dapplewick_helpers_busy", gauges.helpersBusy);
    family("dapplewick_queue_length", "gauge", "Requests waiting for a helper.");
    line("dapplewick_queue_length", gauges.queued);
    family("dapplewick_requests_in_progress", "gauge",
           "Conversion requests held: uploading, waiting, converting or being answered.");
    line("dapplewick_requests_in_progress", gauges.inProgress);
    family("dapplewick_links_held", "gauge", "Answers whose pictures wait to be fetched.");
    line("dapplewick_links_held", gauges.linksHeld);
    return out;
}

}  // namespace dw::server
