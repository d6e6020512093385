// The program started over the AT89 adapter simulator, with the virtual clock installed for the
// whole test.
#pragma once
#include "support/At89Simulator.h"
#include "support/ProgramFixture.h"
#include "support/VirtualClock.h"

class At89Fixture : public ProgramFixture {
 protected:
  At89Fixture() { startInSetUp = false; }
  void SetUp() override { Start(sim); }

  // "Programar" from the menu, with the answer to its question.
  void Program(int answer = tk::mrYes) {
    ui->Answers.push_back(answer);
    form->MenuItem28->UserClick();
  }
  // "Leer" from the menu.
  void Read() { form->MenuItem30->UserClick(); }
  // Sets the options of "Opciones AT89x": Erase, Write, Bit 1, Bit 2.
  void Options(bool erase, bool write, bool bit1, bool bit2) {
    form->CheckBox1->SetChecked(erase);
    form->CheckBox2->SetChecked(write);
    form->CheckGroup1->SetChecked(0, bit1);
    form->CheckGroup1->SetChecked(1, bit2);
  }
  // Forgets what happened so far: the waits, the chip's events; returns where the log goes on.
  size_t Mark() {
    clock.Waits.clear();
    sim.Events.clear();
    sim.SignatureReads = 0;
    return sim.Log.size();
  }

  VirtualClock clock;
  ClockInstalled installed{clock};
  At89Simulator sim{&clock};
};
