#pragma once

#include <exception>

#include <QString>

namespace dw {

// A failed operation: what the "Application Error" report quotes. number keeps the
// classic error numbers where callers look at them (5 for a failed JPEG save, 20476 for a
// selection too large for the file dialog, 70 permission denied, 76 path not found).
class Failure : public std::exception {
  public:
    explicit Failure(QString description, int number = 0)
        : description_(std::move(description)), number_(number), what_(description_.toUtf8()) {}

    const QString& description() const noexcept { return description_; }
    int number() const noexcept { return number_; }
    const char* what() const noexcept override { return what_.constData(); }

  private:
    QString description_;
    int number_;
    QByteArray what_;
};

// A failure that only follows from an earlier one (nothing was opened, so nothing can be
// counted or closed): reported where it happens, but not a cause of its own.
class ConsequentFailure : public Failure {
  public:
    using Failure::Failure;
};

// Common numbers.
inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrSubscript = 9;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrPathNotFound = 76;
inline constexpr int kErrCannotCreateObject = 429;
inline constexpr int kErrBufferTooSmall = 20476;
// A slide's picture at the size asked is larger than the presentation application can hand
// over.
inline constexpr int kErrPictureTooLarge = 31001;

}  // namespace dw
