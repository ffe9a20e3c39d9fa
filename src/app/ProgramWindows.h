#pragma once

// The program's windows, created in the one order the program and the GUI tests both use: the
// main window first (it reads op.set from the start directory), then the secondary windows,
// hidden, the charts window, which follows the main window's StateChanged, and the tickets
// editor, then the workspace that holds them.

#include "app/About.h"
#include "app/ChartsWindow.h"
#include "app/Help.h"
#include "app/Options.h"
#include "app/TicketsEditor.h"
#include "app/Unit1_copy.h"
#include "app/Workspace.h"

namespace tarvelo {

class ProgramWindows {
  public:
    explicit ProgramWindows(Boxes boxes = {});

    // Declared in the order of creation; destroyed in reverse.
    TForm1 Form1;
    TForm3 Form3;
    TForm4 Form4;
    TForm2 Form2;
    ChartsWindow Charts;
    TicketsEditor Tickets;
    Workspace Desk;
};

} // namespace tarvelo
