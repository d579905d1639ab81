/*
 * Takes one multipart request body into a folder of its own and ends with either decks and options
 * or a single HTTP error. open builds the folder, a FormUpload that writes into it under the
 * limits, and a MultipartParser that hands the parts to that form; the intake owns all three. feed
 * passes bytes to the parser until the first failure, which is kept in error_, and every later
 * byte is then ignored. finish is called once the whole body is in. It returns the kept error, or
 * else checks the parser's end, that a deck came and the option fields, and keeps what it returns.
 */
#include "server/upload/UploadIntake.h"

namespace dw::server {

std::unique_ptr<UploadIntake> UploadIntake::open(const QString& parent, const std::string& boundary,
                                                 const UploadLimits& limits, QString* why) {
    // The folder is shared so that a caller can keep it through folder() after the intake is gone;
    // the constructor is given why for the reason when it fails.
    auto folder = std::make_shared<PrivateFolder>(parent, QStringLiteral("request-"), why);
    if (!folder->valid()) {
        return nullptr;
    }
    std::unique_ptr<UploadIntake> intake(new UploadIntake);
    intake->form_ = std::make_unique<FormUpload>(folder->path(), limits.maxBytes, limits.maxFiles,
                                                 limits.takesCallback);
    // parser_ is declared after form_, so it is destroyed first and the form it was given lives at
    // least as long as it does.
    intake->parser_ = std::make_unique<MultipartParser>(boundary, *intake->form_);
    intake->folder_ = std::move(folder);
    return intake;
}

QString UploadIntake::callback() const {
    // The first field named callback gives the value; with none, the result is an empty string.
    for (const auto& [name, value] : form_->fields()) {
        if (name == QStringLiteral("callback")) {
            return value;
        }
    }
    return {};
}

HttpError UploadIntake::malformed() const {
    return {
        400, QStringLiteral("malformed_multipart"),
        QStringLiteral("The form is malformed: %1.").arg(QString::fromStdString(parser_->error()))};
}

void UploadIntake::feed(std::string_view bytes) {
    if (!error_ && !parser_->feed(bytes)) {
        // The form's own error is preferred to the parser's generic malformed answer. Once error_
        // is set, feed skips the parser, so the rest of the body is drained unread.
        error_ = form_->error().value_or(malformed());
    }
}

std::optional<HttpError> UploadIntake::readOptions(PictureOptions& options) const {
    // Option names are reported in the form's own spelling, unchanged.
    const OptionSpelling spelled = [](const QString& name) { return name; };
    for (const auto& [name, value] : form_->fields()) {
        if (name == QStringLiteral("callback")) {
            continue;  // not a picture's option (checked by who takes it)
        }
        // A form says true or false, as documented; the command line's flag takes no value.
        if (name == QStringLiteral("skip-hidden") && value != QStringLiteral("true") &&
            value != QStringLiteral("false")) {
            // The echoed value is cut to 64 characters, so a long field cannot swell the answer.
            return HttpError{
                400, QStringLiteral("bad_option"),
                QStringLiteral("skip-hidden is true or false, not \"%1\"").arg(value.left(64))};
        }
        // Fields apply in form order and the first bad one ends the reading; conflicts between
        // options are judged only after all of them are set.
        if (auto problem = setPictureOption(options, name, value, spelled)) {
            return HttpError{400, QStringLiteral("bad_option"), *problem};
        }
    }
    if (auto conflict = pictureOptionsConflict(options, spelled)) {
        return HttpError{400, QStringLiteral("bad_option"), *conflict};
    }
    return std::nullopt;
}

std::optional<HttpError> UploadIntake::finish(PictureOptions& options) {
    if (error_) {
        // A kept error is returned again without finishing the parser, so a repeated call gives
        // the same answer.
        return error_;
    }
    if (!parser_->finish()) {
        return error_ = malformed();
    }
    if (form_->decks().empty()) {
        return error_ = HttpError{400, QStringLiteral("no_file"),
                                  QStringLiteral("No presentation was sent: put each in a form "
                                                 "field named \"file\".")};
    }
    // error_ becomes nullopt when the options read without a problem.
    return error_ = readOptions(options);
}

}  // namespace dw::server
