/*
 * Answers each request LibreOffice makes during a load by selecting one of the continuations the
 * request offers. Password requests and I/O failures get Abort, while anything else gets Approve
 * when it is offered. A password request also sets passwordAsked_ for the caller to read
 * afterwards.
 */
#include "office/LoadInteraction.h"

#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/ucb/InteractiveIOException.hpp>

namespace dw::office {
namespace {

// The first of the request's continuations that offers Interface.
template <typename Interface>
css::uno::Reference<Interface> continuation(
    const css::uno::Reference<css::task::XInteractionRequest>& request) {
    // Returns the first match, or an empty reference when no continuation offers Interface.
    for (const auto& each : request->getContinuations()) {
        css::uno::Reference<Interface> found(each, css::uno::UNO_QUERY);
        if (found.is())
            return found;
    }
    return {};
}

}  // namespace

void SAL_CALL
LoadInteraction::handle(const css::uno::Reference<css::task::XInteractionRequest>& request) {
    if (!request.is())
        return;
    const css::uno::Any question = request->getRequest();
    // Every kind of password request derives from PasswordRequest.
    css::task::PasswordRequest password;
    css::ucb::InteractiveIOException io;
    const bool isPassword = question >>= password;
    if (isPassword)
        passwordAsked_ = true;
    const bool refuse = isPassword || (question >>= io);
    if (!refuse) {
        const auto approve = continuation<css::task::XInteractionApprove>(request);
        if (approve.is()) {
            approve->select();
            return;
        }
    }
    // With no Abort continuation either, the request is left unanswered.
    const auto abort = continuation<css::task::XInteractionAbort>(request);
    if (abort.is())
        abort->select();
}

}  // namespace dw::office
