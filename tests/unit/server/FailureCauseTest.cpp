/*
 * Checks how causeOf maps failure sentences from the helpers and the engine to a FailureCause, and
 * that causeCode gives each cause a fixed code. The first test builds a StepFailure from a
 * description and a number and compares the cause it gets. The second joins the codes of
 * allFailureCauses in their order and compares them with one literal string. That string pins both
 * the order and the spelling of every code.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "report/Failure.h"
#include "server/FailureCause.h"

namespace dw {
namespace {

// Each sentence as the helpers and the engine write it gets its cause.
TEST(FailureCause, EachKnownSentenceHasItsCause) {
    // Each row holds the sentence as written, the error number that goes with it (0 where none is
    // set), and the cause expected from the two together.
    const struct {
        const char* description;
        int number;
        FailureCause cause;
    } cases[] = {
        {"The presentation \"a.pptx\" is protected by a password.", 0,
         FailureCause::PasswordProtected},
        {"The file \"a.pptx\" is not a presentation.", 0, FailureCause::NotAPresentation},
        {"LibreOffice could not open \"a.pptx\"; the file may be damaged or in a format it does "
         "not read.",
         0, FailureCause::Unreadable},
        {"Slide 9 does not exist; the presentation has 3 slides.", 0, FailureCause::NoSuchSlide},
        {"The presentation has only 3 slides.", 0, FailureCause::NoSuchSlide},
        {"The presentation has no slides.", 0, FailureCause::NoSuchSlide},
        {"Subscript out of range", kErrSubscript, FailureCause::NoSuchSlide},
        {"A picture cannot be 40000 x 30000 pixels.", 0, FailureCause::PictureTooLarge},
        {"Cannot save the image. GDI+ Error:11", 5, FailureCause::PictureTooLarge},
        {"Cannot save the image. GDI+ Error:7 (No space left on device)", 5,
         FailureCause::WriteFailed},
        {"The presentation needs more memory than allowed (512 MB).", 0,
         FailureCause::TooMuchMemory},
        {"The presentation application did not answer within 120 seconds.", 0,
         FailureCause::TimedOut},
        {"The presentation application stopped unexpectedly.", 0, FailureCause::HelperLost},
        {"LibreOffice Impress was not found; Dapplewick reads presentations with it.", 0,
         FailureCause::Unavailable},
        {"The conversion was stopped.", 0, FailureCause::Stopped},
        {"Something nobody foresaw.", 0, FailureCause::Other},
    };
    // Only description and number are set on the StepFailure. The two "Cannot save the image" rows
    // share the number 5 yet expect different causes, so causeOf must read the text as well as the
    // number.
    for (const auto& c : cases) {
        StepFailure failure;
        failure.description = QString::fromUtf8(c.description);
        failure.number = c.number;
        EXPECT_EQ(causeOf(failure), c.cause) << c.description;
    }
}

// Any code that is renamed, dropped, added, duplicated or moved in allFailureCauses changes the
// joined string and fails this test.
TEST(FailureCause, CodesAreStableAndDistinct) {
    QStringList codes;
    for (const FailureCause cause : allFailureCauses()) {
        codes << causeCode(cause);
    }
    EXPECT_EQ(codes.join(QLatin1Char(' ')),
              QStringLiteral("password_protected not_a_presentation unreadable no_such_slide "
                             "picture_too_large too_much_memory helper_timed_out helper_lost "
                             "unavailable write_failed stopped conversion_failed"));
}

}  // namespace
}  // namespace dw
