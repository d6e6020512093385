// The widget set for tests: no widgets at all. Every modal call is answered from a script that
// the test fills beforehand, and every message shown is written into a transcript.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Forms.h"

namespace tk::headless {

struct Shown {
  TMsgKind Kind;
  std::string Text;
  bool operator==(const Shown&) const = default;
};

class HeadlessWidgetSet : public WidgetSet {
 public:
  // Every message box, error dialog and question, in the order shown. Questions and input boxes
  // are recorded as Confirmation with their prompt.
  std::vector<Shown> Transcript;
  // The same, from the start: Clear() leaves it, so that a test's end can look at every text.
  std::vector<Shown> History;

  // The script, taken from the front one call at a time.
  std::deque<int> Answers;                           // QuestionYesNo: mrYes, mrNo or mrNone
  std::deque<std::optional<std::string>> Inputs;     // InputBox: the text, or nothing (cancel)
  std::deque<std::optional<std::string>> FileNames;  // file dialogs: the name, or nothing (cancel)
  // ShowModal: acts on the shown form as the user would (fills fields, presses a button); a form
  // left without a modal result counts as closed by its window (mrCancel).
  std::deque<std::function<void(TForm&)>> ModalActions;

  // Runs at every ProcessMessages: a test acts here "while the window handles its events".
  std::function<void()> OnProcessMessages;
  // Runs as each message box or error dialog shows, before it is answered.
  std::function<void(const Shown&)> OnMessage;

  // Modal calls that found no answer in the script.
  std::vector<std::string> Unanswered;

  // The messages of one kind, texts only.
  std::vector<std::string> Texts(TMsgKind kind) const;
  std::vector<std::string> Errors() const { return Texts(TMsgKind::Error); }
  std::vector<std::string> Messages() const { return Texts(TMsgKind::Message); }
  void Clear() { Transcript.clear(); }

  // The last file dialog shown, as it was set up when it was executed.
  struct FileDialogSeen {
    bool Save = false;
    std::string FileName, Filter, DefaultExt;
    unsigned Options = 0;
  };
  std::vector<FileDialogSeen> FileDialogs;

  void Initialize() override {}
  void FormCreated(TForm&) override {}
  void Run(TForm&) override {}
  void ProcessMessages() override;
  void ShowForm(TForm& form, bool show) override { form.SetShowing(show); }
  int ShowModal(TForm& form) override;
  void EndModal(TForm&) override {}
  void CloseMainForm(TForm&) override {}
  void MessageBox(TMsgKind kind, const std::string& text) override;
  int QuestionYesNo(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& text) override;
  bool ExecuteFileDialog(TOpenDialog& dialog) override;
  void Later(std::function<void()> action) override { action(); }

 private:
  void Record(TMsgKind kind, std::string text);
};

}  // namespace tk::headless
