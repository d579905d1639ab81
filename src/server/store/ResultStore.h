#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "server/store/LinkSigner.h"

namespace dw::server {

// One picture kept: the name it is shown and fetched under, and its file.
struct KeptPicture {
    QString name;
    QString path;
    qint64 bytes = 0;
};

struct KeptResults {
    QString id;
    qint64 expires = 0;  // Unix seconds
    std::vector<KeptPicture> pictures;
};

// The pictures that links lead to, each answer's in a folder of its own in the results folder
// (a volume every replica of a fleet mounts, or the service's own temporary folder) with a
// manifest of their names and expiry. A link carries its expiry and a signature
// (LinkSigner), so that any replica serves it and none serves a forged or lengthened one;
// whichever replica sweeps removes what has expired. Files are moved in, never copied where a
// rename will do; names on disk are the store's own. Any thread.
class ResultStore {
  public:
    ResultStore(QString folder, LinkSigner signer) : folder_(std::move(folder)), signer_(signer) {}

    // Makes the folder (0700) when it is not there; false, with the reason, when it cannot.
    bool prepare(QString* error);
    const QString& folder() const { return folder_; }

    // Moves the pictures (name, file) into a folder of their own for lifetime; nothing, with
    // the reason, when they cannot be stored.
    std::optional<KeptResults> keep(const std::vector<KeptPicture>& pictures,
                                    std::chrono::seconds lifetime, QString* error);
    // "/v1/results/ID/NAME?expires=T&signature=S".
    QString link(const QString& id, const QString& name, qint64 expires) const;
    // The file a link leads to: signed, not expired, and still there.
    std::optional<QString> find(const QString& id, const QString& name, qint64 expires,
                                const QString& signature) const;
    // What is kept under id (its pictures, in order), unexpired.
    std::optional<KeptResults> results(const QString& id) const;
    void remove(const QString& id);

    // Removes what has expired (every few seconds at most), and counts what is left.
    void sweep(std::chrono::steady_clock::time_point now);
    int held() const;

    // 32 hexadecimal digits, as the store's ids and the jobs' are.
    static bool isId(const QString& text);

  private:
    QString folderOf(const QString& id) const;

    const QString folder_;
    const LinkSigner signer_;
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point nextSweep_{};
    int held_ = 0;
};

// The time now in Unix seconds, which the replicas of a fleet share.
qint64 unixNow();

}  // namespace dw::server
