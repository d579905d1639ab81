#pragma once

#include <optional>

#include <QString>

namespace dw::cli {

// This process's share of a list that several processes (on several machines) convert
// together: share index of count, 1-based.
struct Shard {
    int index = 1;
    int count = 1;

    // "K/N" with 1 <= K <= N; nothing for anything else.
    static std::optional<Shard> parse(const QString& text);

    // Whether the file whose path was given as keyPath is this share's. Depends on that text
    // alone (its UTF-8 bytes, hashed), never on the order of the list or on the machine, so
    // the count shares together take every file exactly once.
    bool takes(const QString& keyPath) const;
};

}  // namespace dw::cli
