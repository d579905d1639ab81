#pragma once

#include <string>
#include <vector>

namespace dw::office {

// The folders of font files the user brings, each given as "--fonts DIR" on the helper's
// command line, in their order.
std::vector<std::string> fontFolderArguments(int argc, char** argv);

// Lets LibreOffice draw with the fonts in those folders (and their subfolders): each is linked
// from the fonts folder of the profile, which LibreOffice reads as it starts, so nothing is
// copied and nothing outside the profile changes. Call it before LibreOffice starts; the jail
// must let the helper read the folders themselves.
void linkFontFolders(const std::vector<std::string>& folders, const std::string& profileFolder);

}  // namespace dw::office
