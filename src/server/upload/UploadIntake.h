#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "job/PictureOptions.h"
#include "server/http/HttpError.h"
#include "server/store/PrivateFolder.h"
#include "server/upload/FormUpload.h"
#include "server/upload/MultipartParser.h"

namespace dw::server {

struct UploadLimits {
    qint64 maxBytes = 0;  // the files together
    int maxFiles = 0;
    bool takesCallback = false;  // a job's form may name a URL to call when done
};

// The body of one conversion request as it arrives: its files go into a folder of the
// request's own, its other fields become picture options. The first thing wrong is kept as
// the answer the request earns, and the rest of the body is read and dropped.
class UploadIntake {
  public:
    // Takes the form into a folder made under parent. Nothing, with the reason, when the
    // folder cannot be made.
    static std::unique_ptr<UploadIntake> open(const QString& parent, const std::string& boundary,
                                              const UploadLimits& limits, QString* why);

    void feed(std::string_view bytes);
    // The body is in: the form's fields read into options, or the answer the request earns.
    std::optional<HttpError> finish(PictureOptions& options);

    const std::vector<UploadedDeck>& decks() const { return form_->decks(); }
    // The callback field's value, when the form had one.
    QString callback() const;
    const std::shared_ptr<PrivateFolder>& folder() const { return folder_; }

  private:
    UploadIntake() = default;
    HttpError malformed() const;
    std::optional<HttpError> readOptions(PictureOptions& options) const;

    std::shared_ptr<PrivateFolder> folder_;
    std::unique_ptr<FormUpload> form_;
    std::unique_ptr<MultipartParser> parser_;
    std::optional<HttpError> error_;
};

}  // namespace dw::server
