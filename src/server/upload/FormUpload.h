#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "server/http/HttpError.h"
#include "server/upload/MultipartParser.h"
#include "util/UniqueFd.h"

namespace dw::server {

// One presentation of a request: the name it is shown and its pictures are named by, and the
// file it was stored in (a name of the service's own).
struct UploadedDeck {
    QString name;
    QString path;
    qint64 bytes = 0;
};

// Takes a conversion request's form as it arrives: each "file" part straight into a file of
// its own in folder, every other part as an option field (short values only). Stops at the
// first thing wrong, with the answer it earns: 413 past the limits, 400 for an unknown or
// repeated field.
class FormUpload : public FormReceiver {
  public:
    // With takesCallback the form may also name a URL to call when done (jobs).
    FormUpload(QString folder, qint64 maxBytes, int maxFiles, bool takesCallback = false);

    bool partBegins(const FormPart& part) override;
    bool partData(std::string_view bytes) override;
    bool partEnds() override;

    const std::vector<UploadedDeck>& decks() const { return decks_; }
    // The option fields in the order they came, each name once.
    const std::vector<std::pair<QString, QString>>& fields() const { return fields_; }
    const std::optional<HttpError>& error() const { return error_; }

    static constexpr qsizetype kMaxFieldBytes = 1024;

  private:
    bool refuse(HttpError error);

    QString folder_;
    qint64 maxBytes_;
    int maxFiles_;
    bool takesCallback_;
    qint64 total_ = 0;
    std::vector<UploadedDeck> decks_;
    std::vector<std::pair<QString, QString>> fields_;
    UniqueFd file_;      // the deck being received
    QString fieldName_;  // the option field being received
    QByteArray fieldValue_;
    bool inField_ = false;
    std::optional<HttpError> error_;
};

}  // namespace dw::server
