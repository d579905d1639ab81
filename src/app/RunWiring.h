#pragma once

namespace dw {

class ConversionRun;
class MainWindow;

// Joins the window and its run: the button and its keys start and stop it, the choices made
// while it converts reach it, the button reads "Stop" meanwhile, its failures give boxes as the user chose, and the report follows
// its job.
void attachRun(MainWindow& window, ConversionRun& run);

}  // namespace dw
