#pragma once

#include <exception>

#include <QString>

#include "report/FailureKind.h"

namespace dw {

// A failed operation: what the "Application Error" report quotes. number keeps the
// classic error numbers where callers look at them (5 for a failed JPEG save, 20476 for a
// selection too large for the file dialog, 70 permission denied, 76 path not found); kind
// says what kind of trouble it is, for programs that act on it; detail keeps what a library
// said about it, for --verbose and logs, never for the description users read.
class Failure : public std::exception {
  public:
    explicit Failure(QString description, int number = 0)
        : Failure(std::move(description), FailureKind::Other, number) {}
    Failure(QString description, FailureKind kind, int number = 0)
        : description_(std::move(description)),
          number_(number),
          kind_(kind),
          what_(description_.toUtf8()) {}

    const QString& description() const noexcept { return description_; }
    int number() const noexcept { return number_; }
    FailureKind kind() const noexcept { return kind_; }
    const QString& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return what_.constData(); }

    Failure& setDetail(QString detail) {
        detail_ = std::move(detail);
        return *this;
    }
    // The same failure told in other words: its kind, number and detail kept.
    Failure reworded(QString description) const {
        Failure other(std::move(description), kind_, number_);
        other.detail_ = detail_;
        return other;
    }

  private:
    QString description_;
    int number_;
    FailureKind kind_;
    QString detail_;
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
