#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QString>

#include "server/store/PrivateFolder.h"

namespace dw::server {

// The pictures of JSON answers, fetched by link (/v1/results/ID/NAME) for a short while and
// then removed with their folder. An ID is 128 random bits: it cannot be guessed.
class LinkStore {
  public:
    using Clock = std::chrono::steady_clock;

    // Keeps folder's pictures (answer name -> file) until lifetime has passed; their ID.
    QString keep(std::shared_ptr<PrivateFolder> folder, std::map<QString, QString> pictures,
                 std::chrono::seconds lifetime);
    // The file of picture name of id, when it is still kept.
    std::optional<QString> find(const QString& id, const QString& name) const;
    // Removes those whose time has passed.
    void expire(Clock::time_point now);
    void clear();
    int size() const;

  private:
    struct Kept {
        std::shared_ptr<PrivateFolder> folder;
        std::map<QString, QString> pictures;
        Clock::time_point until;
    };
    mutable std::mutex mutex_;
    std::map<QString, Kept> kept_;
};

}  // namespace dw::server
