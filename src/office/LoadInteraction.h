#pragma once

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

namespace dw::office {

// Answers what LibreOffice asks while it loads a deck, with nobody to ask: a password request
// is refused at once (and remembered, so that the helper can say why the deck did not open),
// a failure to read is not retried, and anything else goes ahead as LibreOfficeKit lets it
// (a damaged package is repaired, a warning passes).
class LoadInteraction : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
  public:
    void SAL_CALL
    handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;

    bool passwordAsked() const { return passwordAsked_; }

  private:
    bool passwordAsked_ = false;
};

}  // namespace dw::office
