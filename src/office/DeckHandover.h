#pragma once

#include <string>

#include "util/UniqueFd.h"

namespace dw::office {

// How a helper reaches the presentations it is asked to open. A jailed helper can open no
// file of the user's (HelperJail.h): the client hands each presentation over as a descriptor
// of a sealed copy (SealedCopy.h), and the helper copies it into a folder of its profile, under its
// own name, for LibreOffice to open (LibreOffice opens documents by name, and the jail refuses the
// descriptor's name in /proc). One copy at a time: the next one, or the object's end, removes it.
// Without a copy folder documents are opened where they are, once the path is found to name the
// file that was handed over (not another one renamed over it).
class DeckHandover {
  public:
    explicit DeckHandover(std::string copyFolder);
    ~DeckHandover();
    DeckHandover(const DeckHandover&) = delete;
    DeckHandover& operator=(const DeckHandover&) = delete;

    // The path to open for the presentation at path, handed over as descriptor (invalid when
    // the client could not open it). Throws BackendFailure with the words for the user when
    // it cannot be reached.
    std::string prepare(const std::string& path, UniqueFd descriptor);
    // The working copy goes.
    void release();

  private:
    void checkStillNamed(const std::string& path, const UniqueFd& descriptor);
    void copyIn(const std::string& path, int descriptor);

    std::string folder_;
    std::string copy_;
};

}  // namespace dw::office
