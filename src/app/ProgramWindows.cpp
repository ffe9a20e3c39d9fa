#include "app/ProgramWindows.h"

namespace tarvelo {

ProgramWindows::ProgramWindows(Boxes boxes)
    : Form1(std::move(boxes)), Form3(Form1), Form4(Form1), Form2(Form1), Charts(Form1),
      Tickets(Form1), Desk(Form1, Tickets) {
    Form1.Attach(Form2, Form3, Form4);
}

} // namespace tarvelo
