/*
 * Keeps, in a map under mutex_ keyed by a random id, each answer's folder, its picture names and
 * an expiry on the steady clock. find answers only before that expiry; expire and clear take
 * entries out of the map, and a folder is removed once no other owner holds it.
 */
#include "server/store/LinkStore.h"

#include "server/log/RequestId.h"

namespace dw::server {

QString LinkStore::keep(std::shared_ptr<PrivateFolder> folder, std::map<QString, QString> pictures,
                        std::chrono::seconds lifetime) {
    // 16 random bytes make a 32-character hex id.
    const QString id = randomHex(16);
    const std::lock_guard lock(mutex_);
    kept_[id] = Kept{std::move(folder), std::move(pictures), Clock::now() + lifetime};
    return id;
}

std::optional<QString> LinkStore::find(const QString& id, const QString& name) const {
    const std::lock_guard lock(mutex_);
    const auto kept = kept_.find(id);
    // An entry past its time is refused here even before expire has taken it out.
    if (kept == kept_.end() || kept->second.until < Clock::now()) {
        return std::nullopt;
    }
    const auto picture = kept->second.pictures.find(name);
    if (picture == kept->second.pictures.end()) {
        return std::nullopt;
    }
    return picture->second;
}

void LinkStore::expire(Clock::time_point now) {
    std::map<QString, Kept> gone;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (it->second.until < now) {
                // Extracted entries move to gone, whose folder pointers are released when gone
                // leaves scope, after the lock.
                gone.insert(kept_.extract(it++));
            } else {
                ++it;
            }
        }
    }
    // Folders are removed outside the lock.
}

void LinkStore::clear() {
    // gone is declared before the lock, so it is destroyed after the lock is released, and the
    // folders with it.
    std::map<QString, Kept> gone;
    const std::lock_guard lock(mutex_);
    gone.swap(kept_);
}

int LinkStore::size() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(kept_.size());
}

}  // namespace dw::server
